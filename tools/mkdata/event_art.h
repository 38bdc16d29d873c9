// The events' pictures of the free-play page (240 x 136: the pictogram
// above, the name on a plate below), for the pages that show them too.
#pragma once
#include "tools/kit/bmp_writer.h"

namespace mkdata {
kit::Image24 event_picture(int entry);  // entry of the event names' table
}

// The menu session of the menu kit, as the event framework calls it.
#pragma once

void GOpenMenu();  // opens the session (a new renderer at 640 x 480)
void GEndMenu();   // closes it (back to the chosen display mode)

// The career pages around the day clock: the athletes hub first.
#pragma once

int Init_Atletas();

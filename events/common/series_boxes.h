// The thirty event boxes of the two-player series, in the order the setup
// pages paint them: {event, kind}; kind 1 both players race at once, kind 2
// they take turns. The 5000 m has no box.
#pragma once

struct series_box {
    int event, kind;
};
inline constexpr int kSeriesBoxCount = 30;
inline constexpr series_box series_box_events[kSeriesBoxCount] = {
    {0, 1},  {1, 1},  {2, 1},  {3, 1},  {4, 1},  {17, 1}, {18, 1}, {13, 1}, {14, 1}, {15, 1},
    {11, 2}, {10, 2}, {9, 2},  {12, 2}, {7, 2},  {5, 2},  {6, 2},  {8, 2},  {27, 2}, {30, 2},
    {29, 2}, {28, 2}, {19, 1}, {20, 1}, {21, 1}, {22, 1}, {23, 1}, {24, 1}, {25, 1}, {26, 1}};

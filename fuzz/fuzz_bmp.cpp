// A BMP file image as input: conversion to image16 and resampling.
#include <cstdint>
#include <cstdlib>

#include "engine/files/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    image_ptr img(bmp_to_image(data, size));
    if (!img) return 0;
    // Every pixel is readable and the resampled images stay in bounds.
    volatile uint32_t sum = 0;
    for (size_t i = 0; i < img->pixel_count(); ++i) sum = sum + img->pixels()[i];
    static const float factors[][2] = {{0.5f, 0.5f}, {1.0f / 3, 0.7f}, {0.25f, 1.0f}};
    for (const auto& f : factors) std::free(resample_image(*img, f[0], f[1]));
    return 0;
}

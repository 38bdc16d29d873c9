#include <gtest/gtest.h>

#include "engine/renderer.h"

TEST(RendererCreation, HardwareAndSoftwarePaths) {
    plat::Surface back(64, 48);
    renderer hw(&back, false);
    EXPECT_EQ(hw.device_created, 1);
    EXPECT_FALSE(hw.system_memory_mode());
    EXPECT_EQ(hw.back_buffer(), &back);

    renderer sw(&back, true);
    EXPECT_EQ(sw.device_created, 1);
    EXPECT_TRUE(sw.system_memory_mode());
    ASSERT_TRUE(sw.system_back_buffer);
    EXPECT_EQ(sw.back_buffer(), sw.system_back_buffer.get());
    EXPECT_EQ(sw.system_back_buffer->width(), 64);
    EXPECT_EQ(sw.system_back_buffer->height(), 48);
}

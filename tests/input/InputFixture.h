/*
 * Gives the input tests a headless backend, installed before each test and removed after it, so
 * that devices read just the keys and sticks a test has set.
 */
#pragma once
#include "headless/input/HeadlessInput.h"
#include "input/InputDev.h"
#include "input/KeyConfig.h"

#include <gtest/gtest.h>
#include <vector>

// Tests read through a headless backend installed for the test.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override { SetInputBackend(&input); }
    void TearDown() override { SetInputBackend(nullptr); }

    void Press(const std::vector<int32_t>& keys)
    {
        // The new keys replace the earlier ones, so an empty list releases everything.
        input.ReleaseAllKeys();
        for (int32_t key : keys)
            input.SetKey(key, true);
    }

    static JoystickState Stick(uint32_t x, uint32_t y, uint32_t buttons = 0)
    {
        JoystickState state;
        state.x = x;
        state.y = y;
        state.buttons = buttons;
        return state;
    }

    HeadlessInput input;
    cKeyConfig fixed = [] {
        cKeyConfig config;
        SetDefaultKeyConfig(config);
        return config;
    }();
};

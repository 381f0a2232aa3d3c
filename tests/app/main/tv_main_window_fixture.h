#pragma once

#include "app/tv/tv_keyboard.h"
#include "main_window_fixture.h"

// The program started with --television over the loopback list. The on-screen keyboard outlives
// the window: a test that stops with it open closes it.
class TvMainWindowWithListTest : public MainWindowWithListTest {
protected:
    void SetUp() override
    {
        MainWindowWithListTest::SetUp();
        options.television = true;
    }
    void TearDown() override
    {
        TvKeyboard::instance()->dismiss();
        MainWindowWithListTest::TearDown();
    }
};

#pragma once
// The main form on fakes with its real Qt view, started (Form_Load): the base
// of the tests of the main window's view.

#include "app/frm_main.h"
#include "fake_desktop.h"
#include "fake_event_pump.h"
#include "fake_message_boxes.h"
#include "fake_settings_store.h"
#include "main_window_view.h"

#include <QString>

#include <gtest/gtest.h>

#include <memory>

class MainWindowViewFixture : public ::testing::Test
{
protected:
    MainWindowViewFixture()
    {
        FormServices services;
        services.Boxes = &boxes;
        services.Pump = &pump;
        services.Settings = &settings;
        services.Tray = &tray;
        form = std::make_unique<frmMain>(services);
        view = std::make_unique<MainWindowView>(*form);
        form->Form_Load(QString());
    }

    FakeMessageBoxes boxes;
    FakeEventPump pump;
    FakeSettingsStore settings;
    FakeTrayBackend tray;
    std::unique_ptr<frmMain> form;
    std::unique_ptr<MainWindowView> view;
};

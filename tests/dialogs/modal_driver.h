#pragma once
// Drives the next modal dialog of a test through its controls.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QtTest/QTest>
#include <functional>

#include "platform/gui/gui_window.h"

namespace zorv::test {

/// Runs `driver` on the modal dialog once it is up; a dialog the driver
/// leaves open is ended after a few seconds and fails the test.
inline void whenModal(std::function<void(GuiWindow&)> driver) {
    QTimer::singleShot(0, [driver = std::move(driver)] {
        auto* w = dynamic_cast<GuiWindow*>(QApplication::activeModalWidget());
        if (!w) {
            ADD_FAILURE() << "no modal dialog is up";
            return;
        }
        QPointer<GuiWindow> guard(w);
        driver(*w);
        QTimer::singleShot(5000, [guard] {
            if (guard && guard->isVisible()) {
                ADD_FAILURE() << "the dialog was left open";
                guard->done(-1);
            }
        });
    });
}

/// Clicks the control with this name.
inline void click(GuiWindow& w, const char* name) {
    Control* c = w.control(name);
    ASSERT_NE(c, nullptr) << name;
    QTest::mouseClick(c->widget(), Qt::LeftButton);
}

}  // namespace zorv::test

/*
 * Creates windows from the names in the template library and measures the real widgets against
 * their own fonts. A template whose text outgrows its control, or whose control leaves the client
 * area, fails under its own name. The second test checks by class name which kind of window a
 * template becomes.
 */
#include "platform/gui/template_window.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

#include "platform/gui/template_library.h"

namespace zorv {
namespace {

// Every template renders offscreen, its controls inside the client area, and
// the one-line texts of buttons, check boxes and static texts fit.
TEST(TemplateWindow, EveryTemplateRendersWithItsControlsInside) {
    const auto names = TemplateLibrary::names();
    // Without a lower bound an empty library would pass, as the loop would check nothing.
    ASSERT_GE(names.size(), 8u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        auto w = createTemplateWindow(name);
        ASSERT_TRUE(w);
        w->show();
        const QImage shot = w->grab().toImage();
        EXPECT_EQ(shot.size(), w->size());
        EXPECT_TRUE(controlsOutside(*w).empty()) << controlsOutside(*w).front();
        for (const Control* c : w->controls()) {
            const QWidget* widget = c->widget();
            const QFontMetrics fm(widget->font());
            // The size hint of a check box counts its indicator as well as its text.
            if (auto* check = qobject_cast<const QCheckBox*>(widget)) {
                EXPECT_LE(check->sizeHint().width(), check->width()) << c->name();
            } else if (auto* button = qobject_cast<const QPushButton*>(widget)) {
                // The text has to leave at least 8 pixels of the width free: a text of 60 needs a
                // button of 68.
                EXPECT_LE(fm.horizontalAdvance(button->text()) + 8, button->width()) << c->name();
            } else if (auto* label = qobject_cast<const QLabel*>(widget)) {
                // Static texts wrap at blanks; a single word must fit on its line.
                for (const QString& word : label->text().split(QLatin1Char(' ')))
                    EXPECT_LE(fm.horizontalAdvance(word), label->width()) << c->name();
                EXPECT_LE(fm.height(), label->height()) << c->name();
            }
        }
    }
}

TEST(TemplateWindow, ChildTemplatesBecomeDataWindows) {
    EXPECT_EQ(std::string(createTemplateWindow("FRMVOORTGANG")->metaObject()->className()),
              "zorv::DataWindow");
    EXPECT_EQ(std::string(createTemplateWindow("frmGrovik")->metaObject()->className()),
              "zorv::DialogWindow");
    // An unknown name gives a null pointer, not an empty window.
    EXPECT_EQ(createTemplateWindow("nergens"), nullptr);
}

}  // namespace
}  // namespace zorv

/*
 * Shows the progress of long work in a findings field and a status line, and guards its own
 * closing. ZetInhoud changes the texts while the work runs, and QueryClose refuses until done_ is
 * set by Einde or WachtOpEinde. After WachtOpEinde with a number of seconds, Timer counts down in
 * the status line and finally calls Einde. The size and positions recorded by PostInit are the
 * base for Resize, which also ends a running countdown.
 */
#include "lib/dialogs/progress_window.h"

#include <QCoreApplication>
#include <QResizeEvent>
#include <QScrollBar>

#include "lib/dialogs/iconzorv.h"
#include "lib/general/message.h"
#include "lib/general/text_parts.h"
#include "platform/gui/fixed_text.h"
#include "platform/gui/multi_line_edit.h"
#include "platform/runtime/text.h"

namespace zorv {
namespace {

constexpr const char* kClosingHint = "Klik op kruisje om venster af te sluiten.";

}  // namespace

frmVoortgang::frmVoortgang(WindowPtr owner) : DataWindow(std::move(owner), "FRMVOORTGANG") {
    mle_ = control<MultiLineEdit>(100);
    ft_ = control<FixedText>(101);
    Caption("Zorv voortgangsindicator");
    Icon(ICONZORV());
    IconSm(ICONZORV());
    // Must come after both controls are fetched, because it records their positions.
    PostInit();
}

void frmVoortgang::PostInit() {
    startSize_ = size();
    if (mle_) {
        startField_ = mle_->geometry();
        mle_->TextValue("");
    }
    if (ft_) {
        startStatus_ = ft_->pos();
        ft_->TextValue("");
    }
    EnableMaxBox(false);
}

void frmVoortgang::ZetInhoud(std::string_view cMode, std::string_view cText) {
    if (!mle_ || !ft_) return;
    const auto append = [&] {
        mle_->TextValue(mle_->TextValue() + std::string(CRLF) + std::string(cText));
        ++lines_;
        QScrollBar* bar = mle_->verticalScrollBar();
        // lines_ is a running total, so the step grows with every added line; the scroll bar
        // itself stops at its maximum.
        bar->setValue(bar->value() + lines_);
    };
    if (cMode == "Capt") {
        Caption(cText);
    } else if (cMode == "SL") {
        ft_->TextValue(cText);
    } else if (cMode == "ML") {
        mle_->TextValue(cText);
        lines_ = 1;
    } else if (cMode == "ML+") {
        append();
    } else if (cMode == "Beide") {
        ft_->TextValue(cText);
        append();
    } else {
        ToonMelding("SU", "Onverwachte mode: >>" + std::string(cMode) + "<<.", handle());
        return;
    }
    setFocus();
    ft_->setFocus();
    // Draws at once, since the caller's work may keep the event loop from running for a long time.
    if (isVisible()) repaint();
}

void frmVoortgang::Einde() {
    // Set first, so that a QueryClose during the closing agrees.
    done_ = true;
    EndWindow();
    // Lets the pending window events run now, before the caller goes on.
    QCoreApplication::processEvents();
}

void frmVoortgang::WachtOpEinde(std::optional<int> nSeconds) {
    done_ = true;
    ZetInhoud("SL", kClosingHint);
    if (mle_) mle_->Background(Qt::white);
    // With 3 seconds the line starts as "3 Klik ...", and the ticks show 3, 2 and 1; the fourth
    // tick closes the window. With 0 no number is shown and Timer does nothing.
    if (nSeconds) {
        countdown_ = *nSeconds;
        ticks_ = 0;
        RegisterTimer(1);
        const std::string line = AllTrim(ft_ ? ft_->TextValue() : std::string());
        ZetInhoud("SL", countdown_ > 0 ? std::to_string(countdown_) + " " + line : line);
    }
    EnableMaxBox(true);
    if (mle_) {
        // textCursor() returns a copy, so the moved cursor has to be set back to take effect.
        QTextCursor c = mle_->textCursor();
        c.setPosition(0);
        mle_->setTextCursor(c);
    }
}

void frmVoortgang::Timer() {
    if (countdown_ == 0) return;
    if (ticks_ < countdown_) {
        // Takes the old number off before the new one is put in front.
        const std::string rest = AllTrim(LeesRechtsVan(ft_->TextValue(), " "));
        ZetInhoud("SL", std::to_string(countdown_ - ticks_) + " " + rest);
        ++ticks_;
        return;
    }
    Einde();
}

bool frmVoortgang::QueryClose() {
    // Recorded even when the closing is refused, so the running work can see that the user wants
    // to stop.
    lOpEindeGeklikt = true;
    if (done_) return true;
    ToonMelding("W",
                "Het proces waarvan de voortgang wordt aangegeven is nog niet klaar.<.>"
                "Wacht hierop en klik ter afsluiting dan pas op het kruisje.",
                handle());
    return false;
}

void frmVoortgang::resizeEvent(QResizeEvent* event) {
    DataWindow::resizeEvent(event);
    // Only a real change of size counts, not the first layout on showing.
    if (inResize_ || !event->oldSize().isValid() || event->oldSize() == event->size()) return;
    Resize();
}

void frmVoortgang::Resize() {
    if (isMinimized() || !isVisible() || !mle_ || !ft_) return;
    // The resize() below causes another resizeEvent, which this flag keeps from entering Resize
    // again.
    inResize_ = true;
    bool changed = false;
    if (width() < startSize_.width() || height() < startSize_.height()) {
        resize(std::max(width(), startSize_.width()), std::max(height(), startSize_.height()));
        mle_->setGeometry(startField_);
        ft_->move(startStatus_);
        changed = true;
    }
    // Growth is measured from the starting size, not from the previous one, so repeated resizing
    // does not add up. From 400 by 300 to 500 by 350, the field becomes 100 wider and 50 higher,
    // and the status line moves 50 down.
    const int dw = width() - startSize_.width();
    const int dh = height() - startSize_.height();
    if (dw > 0) {
        mle_->resize(startField_.width() + dw, mle_->height());
        changed = true;
    }
    if (dh > 0) {
        // Origins count from the lower left: the field grows upward, the status line keeps its distance to the bottom.
        mle_->setGeometry(startField_.x(), startField_.y(), mle_->width(), startField_.height() + dh);
        ft_->move(startStatus_.x(), startStatus_.y() + dh);
        changed = true;
    }
    if (changed) repaint();
    // Zero makes Timer return at once, so the window no longer closes by itself.
    countdown_ = 0;
    ticks_ = 0;
    ft_->TextValue(kClosingHint);
    inResize_ = false;
}

}  // namespace zorv

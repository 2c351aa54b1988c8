/*
 * Builds one edit per field and carries texts between those edits and the table's current record.
 * load() fills the edits and remembers each text in loaded_; commit() writes only the fields whose
 * text now differs from it, through put(). editors_ and loaded_ run in step, field n at index n -
 * 1. edited_ holds the number of the record already changed, 0 for none, so that the edit hook is
 * asked once per record and not once per field.
 */
#include "lib/dbf/dbf_form_view.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "lib/dbf/field_text.h"
#include "platform/runtime/cp1252.h"

namespace zorv {
namespace {

// Text in the widget in the system's line ends.
std::string crlf(const QString& s) {
    QString t = s;
    t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return fromQString(t);
}

// Undoes crlf(), so a memo held with CR LF comes back from the edit equal to its loaded_ text and
// does not count as changed.
QString lf(const std::string& s) {
    QString t = toQString(s);
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return t;
}

}  // namespace

DbfFormView::DbfFormView(QWidget* parent) : QScrollArea(parent) {
    setWidgetResizable(true);
}

void DbfFormView::Use(DbfTable* table) {
    table_ = table;
    // These pointers belong to the old page, which setWidget() below deletes, so they are dropped
    // before new ones are collected.
    editors_.clear();
    loaded_.clear();
    edited_ = 0;
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    if (table_) {
        const int ch = fontMetrics().horizontalAdvance(QLatin1Char('X'));
        for (int f = 1; f <= table_->fieldCount(); ++f) {
            const DbfField& fd = table_->fields()[size_t(f) - 1];
            auto* label = new QLabel(toQString(fd.name), page);
            label->setTextFormat(Qt::PlainText);
            QWidget* edit = nullptr;
            if (fd.type == 'M') {
                // A multi-line edit has no editingFinished signal; its text is written at the next
                // commit(), whether a line edit or the owner calls it.
                auto* m = new QPlainTextEdit(page);
                m->setFixedHeight(fontMetrics().height() * 5 + 8);
                m->setReadOnly(readOnly_);
                edit = m;
            } else {
                auto* e = new QLineEdit(page);
                e->setMaximumWidth(std::min(fd.length, 60) * ch + 16);
                e->setMinimumWidth(std::min(fd.length, 60) * ch + 16);
                // Only character fields are limited while typing; other types are checked when
                // putFieldText() gets the text.
                if (fd.type == 'C') e->setMaxLength(fd.length);
                e->setReadOnly(readOnly_);
                connect(e, &QLineEdit::editingFinished, this, [this] { commit(); });
                edit = e;
            }
            label->setBuddy(edit);
            form->addRow(label, edit);
            editors_.push_back(edit);
        }
    }
    setWidget(page);
    load();
}

void DbfFormView::setReadOnly(bool on) {
    readOnly_ = on;
    for (QWidget* w : editors_) {
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->setReadOnly(on);
        if (auto* m = qobject_cast<QPlainTextEdit*>(w)) m->setReadOnly(on);
    }
}

QWidget* DbfFormView::editor(int field) const {
    return field >= 1 && field <= int(editors_.size()) ? editors_[size_t(field) - 1] : nullptr;
}

std::string DbfFormView::shown(int field) const {
    QWidget* w = editor(field);
    if (auto* e = qobject_cast<QLineEdit*>(w)) return fromQString(e->text());
    if (auto* m = qobject_cast<QPlainTextEdit*>(w)) return crlf(m->toPlainText());
    return {};
}

void DbfFormView::load() {
    // The mark survives a reload of the same record but not a move: with edited_ at 7 and the
    // table on 8 it becomes 0, and the hook is asked again.
    if (!table_ || table_->eof() || table_->recNo() != edited_) edited_ = 0;
    loaded_.assign(editors_.size(), std::string());
    const bool at = table_ && table_->isOpen() && !table_->eof();
    for (int f = 1; f <= int(editors_.size()); ++f) {
        const std::string t = at ? fieldText(*table_, f) : std::string();
        loaded_[size_t(f) - 1] = t;
        QWidget* w = editor(f);
        // The block also covers setEnabled(): disabling an edit that has the focus can end its
        // editing, which would call commit() halfway through the load.
        const QSignalBlocker block(w);
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(toQString(t));
        if (auto* m = qobject_cast<QPlainTextEdit*>(w)) m->setPlainText(lf(t));
        w->setEnabled(at);
    }
}

void DbfFormView::commit() {
    if (!table_ || readOnly_ || table_->isReadOnly() || table_->eof()) return;
    bool any = false;
    for (int f = 1; f <= int(editors_.size()); ++f) {
        const std::string now = shown(f);
        if (now == loaded_[size_t(f) - 1]) continue;
        if (put(f, now)) {
            any = true;
        }
        // Read back after success and refusal alike, so the edit shows what the table holds: "abc"
        // typed over 5 in a numeric field turns back into "5".
        loaded_[size_t(f) - 1] = fieldText(*table_, f);
        QWidget* w = editor(f);
        const QSignalBlocker block(w);
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(toQString(loaded_[size_t(f) - 1]));
        if (auto* m = qobject_cast<QPlainTextEdit*>(w)) m->setPlainText(lf(loaded_[size_t(f) - 1]));
    }
    if (any) emit changed();
}

bool DbfFormView::put(int field, const std::string& text) {
    if (edited_ != table_->recNo()) {
        const uint32_t here = table_->recNo();
        if (editHook_ && !editHook_()) return false;
        // The hook may have moved the table; without going back the text would land in another
        // record.
        if (table_->recNo() != here) table_->goTo(here);
    }
    const DbfStatus s = putFieldText(*table_, field, text);
    if (!s) {
        if (messageHook_) messageHook_(s.description());
        return false;
    }
    // Set only after a successful write, so a refused first change leaves the record unmarked.
    edited_ = table_->recNo();
    return true;
}

}  // namespace zorv

#pragma once
// Answers the modal windows of one call on Qt's own dialogs: picks a name in
// the file dialog and notes and closes any message box that follows.

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace zorv::test {

class FileDialogDriver {
public:
    /// `pick`: the name to pick, as the dialog shows it.
    explicit FileDialogDriver(QString pick) : pick_(std::move(pick)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { step(); });
        timer_.start(10);
    }
    /// The text of the last message box closed.
    const QString& boxText() const { return boxText_; }

private:
    void step() {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<QFileDialog*>(modal); dialog && !picked_) {
            picked_ = true;
            dialog->selectFile(pick_);
            dialog->QDialog::accept();  // QFileDialog::accept would check the name
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            boxText_ = box->text();
            box->button(QMessageBox::Ok)->click();
        }
    }

    QString pick_;
    bool picked_ = false;
    QString boxText_;
    QTimer timer_;
};

}  // namespace zorv::test

// The commands of the browse window that ask the user something or report something.

#include "lib/dbf/dbf_browser.h"
#include "lib/dbf/dbf_form_view.h"
#include "lib/dbf/frm_browse_data.h"
#include "lib/dialogs/line_input.h"
#include "lib/dialogs/question.h"
#include "lib/general/directory_stack.h"
#include "lib/general/message.h"
#include "platform/dbf/deleted_setting.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/date.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/os_files.h"
#include "platform/runtime/text.h"
#include "platform/ui/ui_service.h"

namespace zorv {
namespace {

// Never cuts: a text longer than the width comes back whole and merely pushes its row out of line.
std::string padLeft(const std::string& s, size_t width) {
    return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

// A null date and any kind of value not tested here give an empty text.
std::string valueText(const Value& v) {
    if (v.isString()) return v.asString();
    if (v.isNumber()) return NTrim(v.asNumber());
    if (v.isDate()) return v.asDate().isNull() ? std::string() : DToC(v.asDate());
    if (v.isLogic()) return v.asLogic() ? "T" : "F";
    return {};
}

}  // namespace

void frmBrowseData::BrowseFilter() {
    if (!server_) return;
    const std::string answer =
        AllTrim(LeesRegel("Geef filter in voor DBF", server_->Filter(), "Origin(30,30)", self()));
    // Runs before the filter changes, while the table still stands on the record being left.
    browser_->leaveRecord();
    bool changed = false;
    // An empty answer removes the filter. When a new one is refused, changed stays false, so the
    // table keeps its position and only the message appears.
    if (answer.empty()) {
        changed = server_->ClearFilter();
    } else if (server_->SetFilter(answer)) {
        changed = true;
    } else {
        ToonMelding("W", "Filter kan niet gezet worden.<.>" + server_->lastStatus().description(),
                    self());
    }
    if (changed) {
        // The current record when it passes, else the top.
        if (server_->eof() || !server_->passesFilter() || (SetDeleted() && server_->deleted()))
            server_->goTop();
        moved(-1);
    }
    ZetCaption();
}

void frmBrowseData::BrowseGoto() {
    if (!server_) return;
    const std::string answer =
        LeesRegel("Geef recordnummer in", "", "Br(200)Picture(99999)", self());
    const double value = Val(AllTrim(answer));
    // The fraction is dropped, so 3.7 goes to record 3 and 0.5 counts as 0. A negative number
    // passes the test for 0 and is reported below as not found.
    const int64_t n = int64_t(value);
    if (n == 0) {
        status_->showMessage(QStringLiteral("Recordnummer moet groter dan 0 zijn"));
        return;
    }
    browser_->leaveRecord();
    // Record 0 stands for having no place to return to, which is the case at the end of the table.
    const uint32_t was = server_->eof() ? 0 : server_->recNo();
    // The range is tested before narrowing to 32 bits, because 4294967297 would otherwise turn
    // into record 1.
    const bool found = n > 0 && n <= int64_t(UINT32_MAX) && server_->goTo(uint32_t(n));
    if (!found && was) server_->goTo(was);
    moved(0);
    status_->showMessage(QString::fromStdString("Record " + std::to_string(n) +
                                                (found ? " gevonden" : " NIET gevonden")));
}

void frmBrowseData::BrowseIndex() {
    if (!server_) return;
    // The entry for no index comes first, so the number in front of each text equals the order to
    // set.
    Array choices{Value("0 Geen")};
    const Array list = server_->IndexList();
    for (size_t i = 0; i < list.size(); ++i) {
        // A row that is empty or no array still gets an entry with a blank name, otherwise the
        // later numbers would shift.
        const ArrayPtr row = list[i].isArray() ? list[i].asArray() : nullptr;
        const std::string name = row && !row->empty() ? valueText(row->front()) : std::string();
        choices.emplace_back(std::to_string(i + 1) + " " + name);
    }
    const Value answer =
        LeesKeuze("Index selekteren voor: " + Caption(), "Selekteer gewenste index.",
                  Value(choices), Value(""), Value(AlgShellWindow()));
    // The answer is a position counted from 1: 1 stands for no index and sets order 0, while 3
    // sets order 2 and takes its name from choices[2]. An answer that is no number becomes 0 and
    // changes nothing.
    const int item = answer.isNumber() ? answer.asInteger() : 0;
    if (item >= 1 && item <= int(choices.size())) {
        browser_->leaveRecord();
        server_->SetOrder(uint32_t(item - 1));
        cIndexNm = choices[size_t(item) - 1].asString();
        moved(0);
    }
    ZetCaption();
}

void frmBrowseData::BrowseSeek() {
    if (!server_) return;
    const std::string answer =
        AllTrim(LeesRegel("Geef zoekwaarde in", "", "Br(150)Origin(30,30)", self()));
    browser_->leaveRecord();
    // Remembered before the search moves the table; 0 means it stood at the end and there is
    // nothing to go back to.
    const uint32_t was = server_->eof() ? 0 : server_->recNo();
    const bool found = server_->Seek(Value(answer));
    if (!found && was) server_->goTo(was);  // a failed search leaves the record where it was
    moved(0);
    ToonMelding("I", answer + (found ? " gevonden" : " NIET gevonden"), self());
}

void frmBrowseData::BrowseRecordInfo() {
    if (!server_) return;
    std::string text = "       Deleted: " + std::string(server_->deleted() ? "T" : "F");
    text += "<.>         RecNo: " + std::to_string(server_->recNo()) + "/" +
            std::to_string(server_->recCount());
    // An empty key means that no index is in use, so the key value is asked for only in the other
    // branch.
    const std::string key = server_->IndexKey();
    if (key.empty()) {
        text += "<.>      IndexKey: GEEN";
    } else {
        text +=
            "<.>      IndexKey: " + key + "<.>IndexKeyInhoud: " + valueText(server_->OrderKeyVal());
    }
    text += "<.>        Filter: >>" + server_->Filter() + "<<";
    ToonMelding("VRT-Record info " + Caption(), text, self());
}

void frmBrowseData::BrowseToonStru() {
    if (!server_) return;
    std::string text;
    const Array structure = server_->dbStruct();
    for (size_t i = 0; i < structure.size(); ++i) {
        const Array& row = *structure[i].asArray();
        // A structure row with fewer columns than are printed gives empty texts instead of reading
        // past its end.
        auto column = [&](size_t c) { return c < row.size() ? valueText(row[c]) : std::string(); };
        text += padLeft(std::to_string(i + 1), 2) + " " + padLeft(column(0), 14) + ", " +
                column(1) + ", " + padLeft(column(2), 3) + ", " + padLeft(column(3), 3) + ", " +
                column(4) + "<.>";
    }
    ToonMelding("VRT-Struktuur van " + Caption(), text, self());
}

void frmBrowseData::BrowseToonMemo() {
    if (!server_) return;
    std::vector<std::pair<std::string, std::string>> memos;
    // Field numbers count from 1 for fieldGet but from 0 in fields(), hence the f - 1. The memos
    // are gathered first, because their number decides between a notice, a single text and a list
    // with headings.
    for (int f = 1; f <= server_->fieldCount(); ++f)
        if (server_->fields()[size_t(f) - 1].type == 'M')
            memos.emplace_back(server_->fields()[size_t(f) - 1].name,
                               valueText(server_->fieldGet(f)));
    if (memos.empty()) {
        ToonMelding("I", "Er zijn geen memo-bladen aanwezig.", self());
    } else if (memos.size() == 1) {
        ToonMelding("VRT-Memo-veld van " + Caption() + ": " + memos[0].first, memos[0].second,
                    self());
    } else {
        std::string text;
        for (const auto& [name, value] : memos)
            text += "===== veld " + name + " =====<.>" + value + "<.>==========<.><.>";
        ToonMelding("VRT-Memo's van " + Caption(), text, self());
    }
}

void frmBrowseData::BrowseAppend(const Value& cMode) {
    if (!server_) return;
    const bool copy = cMode.isString() && cMode.asString().find("COPY") != std::string::npos;
    // The form hands over its entries before the record is left, so that a copy read further on
    // includes them.
    if (!isBrowseView()) form_->commit();
    browser_->leaveRecord();
    const std::string question = copy ? "Wilt U een nieuw record maken obv het huidge record " +
                                            std::to_string(server_->recNo()) + " ?"
                                      : "Wilt U een nieuw record maken ?";
    const Value answer =
        LeesKeuze("Maken van nieuw record", question, Value("NEEJA"), Value(""), self());
    // Any answer but "JA" stops here, also one that is no string. The edited record has already
    // been left by then.
    if (!answer.isString() || answer.asString() != "JA") return;
    Array values;
    // The values are read before the append, which moves the table to the new record. Without a
    // copy the array stays empty and no field is written.
    if (copy)
        for (int f = 1; f <= server_->fieldCount(); ++f) values.push_back(server_->fieldGet(f));
    if (!server_->WachtAppend()) {
        ToonMelding("I", "Record kon niet gemaakt worden.", self());
        return;
    }
    // The record the append made, also when others appended meanwhile.
    for (size_t f = 0; f < values.size(); ++f) {
        // Array positions count from 0 and fields from 1. A field that cannot be written is
        // reported, and the remaining ones are still copied.
        const DbfStatus s = server_->fieldPut(int(f) + 1, values[f]);
        if (!s) ToonMelding("W", s.description(), self());
    }
    browser_->markEdited(server_->recNo());
    moved(1);
}

void frmBrowseData::BrowseAppendCopy() {
    BrowseAppend(Value("COPY"));
}

void frmBrowseData::BrowseDelete() {
    if (!server_ || server_->eof()) return;
    if (!isBrowseView()) form_->commit();
    browser_->leaveRecord();
    const Value answer =
        LeesKeuze("Verwijderen record",
                  "Wilt U record " + std::to_string(server_->recNo()) + " verwijderen ?",
                  Value("NEEJA"), Value(""), Value(AlgShellWindow()));
    if (!answer.isString() || answer.asString() != "JA") return;
    const uint32_t remembered = server_->recNo();
    // The next record is looked up before the deletion, while the current one still has its place
    // in the order. From record 5 this may give 6, after which the table returns to 5; at the last
    // record the follower is 0.
    server_->skip();
    const uint32_t follower = server_->eof() ? 0 : server_->recNo();
    server_->goTo(remembered);
    // A shared table changes a record only under its lock.
    const bool ok = server_->WachtRLock(remembered) && server_->WachtDelete();
    if (!ok) {
        // Unlocks on failure too, because the lock may have been obtained and only the deletion
        // have failed.
        server_->unlock();
        server_->goTo(remembered);
        moved(0);
        ToonMelding("I", "Record kon niet verwijderd worden.", self());
        return;
    }
    // Written before the lock is released, so that others cannot take the record while the change
    // is still pending.
    server_->commit();
    server_->unlock();
    // Without a follower the deleted record was the last one, and the table goes to the bottom.
    if (follower) {
        server_->goTo(follower);
    } else {
        server_->goBottom();
    }
    moved(follower ? 0 : 1);
}

void frmBrowseData::BrowseOpslaan() {
    if (!server_) return;
    // Pairs with the call at the end of the method, so no return may come between the two.
    DirChangeStatic(".");
    FileDialogRequest request;
    request.save = true;
    request.caption = "Voer naam van DBF bestand in";
    request.filters = {{"DBF", "*.dbf"}};
    request.owner = AlgShellWindow().get();
    const auto name = ui().fileDialog(request);
    if (name && !name->empty()) {
        browser_->leaveRecord();
        const OsPath onDisk = pathToUtf8(*name);
        // Neither the open table nor its memo file may be the target, as the copy would overwrite
        // the data it is reading.
        if (os::same_file(onDisk, server_->path()) || os::same_file(onDisk, server_->memoPath())) {
            ToonMelding(
                "W",
                "Bestand " + *name + " is het geopende bestand zelf en wordt niet overschreven.",
                self());
        } else if (const DbfStatus s = server_->CopyDB(*name); s) {
            ToonMelding("I", "Bestand opgeslagen onder de naam " + *name, self());
        } else {
            ToonMelding("W", "Bestand " + *name + " niet opgeslagen:<.>" + s.description(), self());
        }
        // Also runs after a refusal or a failed copy, since the record has been left in those
        // cases too.
        moved(0);
    }
    DirChangeStatic("<");
}

}  // namespace zorv

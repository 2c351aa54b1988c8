/*
 * Presents each worksheet of a workbook as a table, with row 0 as the heading and the rows below
 * it as data. The XlsSource constructor checks the path, loads the whole workbook into memory and
 * has describe() derive a field list per sheet from the heading and the first rows under it.
 * open() then hands out an XlsCursor over the sheet with the same index, which turns cells into
 * values one at a time as they are asked for. Source and cursors share the loaded workbook, and
 * both describe() and the cursor depend on its cells being sorted by row and column.
 */
#include "platform/sql/xls_source.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <set>

#include "platform/runtime/os_files.h"
#include "platform/runtime/text.h"
#include "platform/sql/xls_stream.h"
#include "platform/sql/xls_workbook.h"

namespace zorv::sql {

namespace {

// Rows below the heading that decide a column's type, as the platform's driver guesses it.
constexpr unsigned typeGuessRows = 8;

std::string numberText(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

// Digits after the decimal point that `v` needs (at most 6).
int decimalsOf(double v) {
    // 12.25 becomes "12.25", with the point at index 2 of 5 characters, so 5 - 2 - 1 = 2 digits. A
    // text with an exponent, such as "1e-07", counts as 0.
    const std::string t = numberText(v);
    const size_t dot = t.find('.');
    if (dot == std::string::npos || t.find('e') != std::string::npos) return 0;
    return std::min<int>(6, static_cast<int>(t.size() - dot - 1));
}

// A date or date-time value as text, for a column name.
std::string momentText(const Cell& c) {
    char buf[80];  // room for any int in each part: no truncation
    // The date is packed as yyyymmdd: 20240305 splits into 2024, 20240305 / 100 % 100 = 3 and 5.
    // `number` holds the seconds of the day, so 3725 adds " 01:02:05".
    const auto ymd = c.integer;
    int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", static_cast<int>(ymd / 10000),
                          static_cast<int>(ymd / 100 % 100), static_cast<int>(ymd % 100));
    if (c.kind == Cell::Kind::DateTime) {
        const int s = static_cast<int>(c.number);
        std::snprintf(buf + n, sizeof buf - n, " %02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
    }
    return buf;
}

// Keeps [begin_, end_) as the range of the current row's cells in the sorted cell list. It starts
// on the heading, where cell() gives null, so next() must come before the first read.
class XlsCursor : public SourceCursor {
public:
    XlsCursor(std::shared_ptr<const XlsWorkbook> book, const XlsSheet& sheet)
        : book_(std::move(book)), sheet_(sheet), timeTexts_(sheet.columnCount) {}

    bool next() override {
        // Past the last row, row_ is parked at rowCount: cell() then gives null and a further call
        // returns false again.
        if (row_ + 1 >= sheet_.rowCount) {
            row_ = sheet_.rowCount;
            return false;
        }
        ++row_;
        const auto& cells = sheet_.cells;
        // The search goes on from where the previous row ended, so a pass over the sheet never
        // starts again from the first cell. A row without cells leaves begin_ == end_ and reads as
        // nulls.
        begin_ = end_;
        while (begin_ < cells.size() && cells[begin_].row < row_) ++begin_;
        end_ = begin_;
        while (end_ < cells.size() && cells[end_].row == row_) ++end_;
        return true;
    }

    void rewind() override {
        row_ = 0;
        begin_ = end_ = 0;
    }

    Cell cell(int field) override {
        if (field < 0 || static_cast<uint32_t>(field) >= sheet_.columnCount || row_ == 0 ||
            row_ >= sheet_.rowCount)
            return Cell::null();
        const auto first = sheet_.cells.begin() + static_cast<std::ptrdiff_t>(begin_);
        const auto last = sheet_.cells.begin() + static_cast<std::ptrdiff_t>(end_);
        // The sheet stores no entry for a blank cell, so a field is found by its column number,
        // not by its position in the row.
        const auto it = std::lower_bound(first, last, field,
                                         [](const XlsCell& c, int col) { return c.col < col; });
        if (it == last || it->col != field) return Cell::null();
        return book_->value(*it, timeTexts_[static_cast<size_t>(field)].text);
    }

private:
    // Keeps the sheet that sheet_ refers to alive, even when the cursor outlasts its XlsSource.
    std::shared_ptr<const XlsWorkbook> book_;
    const XlsSheet& sheet_;
    struct TimeText {
        char text[9];
    };
    // One buffer per column: the Cell of a time of day views the text formatted here, so reading
    // another column of the row must not overwrite it.
    std::vector<TimeText> timeTexts_;
    uint32_t row_ = 0;  // row 0 holds the column names
    size_t begin_ = 0, end_ = 0;
};

// The name a heading cell gives its column.
std::string headingText(const XlsWorkbook& book, const XlsCell& c) {
    char time[9];
    // The value may view the local `time`, so its text is copied out before returning.
    const Cell v = book.value(c, time);
    switch (v.kind) {
        case Cell::Kind::Text:
            return std::string(v.text);
        case Cell::Kind::Integer:
            return std::to_string(v.integer);
        case Cell::Kind::Float:
            return numberText(v.number);
        case Cell::Kind::Date:
        case Cell::Kind::DateTime:
            return momentText(v);
        default:
            return {};
    }
}

SourceTable describe(const XlsWorkbook& book, const XlsSheet& sheet) {
    SourceTable t;
    t.name = sheet.name + "$";
    // A sheet with no cells still gets one column, named F1.
    const uint32_t columns = std::max<uint32_t>(sheet.columnCount, 1);
    std::vector<std::string> names(columns);
    struct Seen {
        int numbers = 0, dates = 0, texts = 0, decimals = 0;
    };
    std::vector<Seen> seen(columns);
    for (const XlsCell& c : sheet.cells) {
        // Cells are sorted by row, so the loop can stop at the first one past row 8.
        if (c.row > typeGuessRows) break;
        if (c.row == 0) {
            names[c.col] = headingText(book, c);
            continue;
        }
        char time[9];
        const Cell v = book.value(c, time);
        Seen& s = seen[c.col];
        switch (v.kind) {
            case Cell::Kind::Integer:
                ++s.numbers;
                break;
            case Cell::Kind::Float:
                ++s.numbers;
                s.decimals = std::max(s.decimals, decimalsOf(v.number));
                break;
            case Cell::Kind::Date:
            case Cell::Kind::DateTime:
                ++s.dates;
                break;
            case Cell::Kind::Text:
                ++s.texts;
                break;
            default:
                break;
        }
    }
    std::set<std::string> used;
    for (uint32_t c = 0; c < columns; ++c) {
        std::string name = names[c];
        // A blank or repeated heading (case ignored) takes its position as its name: "Id", "ID"
        // and "" become Id, F2 and F3.
        if (AllTrim(name).empty() || used.count(Upper(name))) name = "F" + std::to_string(c + 1);
        used.insert(Upper(name));
        const Seen& s = seen[c];
        SourceField f;
        // A type is chosen when the sample agrees on it: 1.5 and 2.25 give a number with 2
        // decimals, while one text among numbers, or no value at all, gives a character column.
        if (s.numbers > 0 && s.dates == 0 && s.texts == 0)
            f = {name, 'N', 15, s.decimals, "NUMBER", 8, true};
        else if (s.dates > 0 && s.numbers == 0 && s.texts == 0)
            f = {name, 'D', 8, 0, "DATETIME", 93, true};
        else
            f = {name, 'C', 255, 0, "VARCHAR", 12, true};
        f.layoutDeclared = false;
        t.fields.push_back(std::move(f));
    }
    return t;
}

}  // namespace

XlsSource::XlsSource(const OsPath& path, std::string& error) {
    struct stat st {};
    if (os::stat(path, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "The file " + path.bytes() + " cannot be read.";
        return;
    }
    // Asked before reading, so that a missing library is not reported as a damaged file.
    if (const std::string why = workbookReaderProblem(); !why.empty()) {
        error = "The file " + path.bytes() + " cannot be opened. " + why;
        return;
    }
    std::string stream, reason;
    auto book = std::make_shared<XlsWorkbook>();
    if (!readWorkbookStream(path, stream, reason) || !book->load(stream, reason)) {
        error =
            "The file " + path.bytes() + " is damaged or not a valid Excel file (" + reason + ").";
        return;
    }
    // tables_[i] describes sheets()[i], which open() relies on. book_ is set last, so after any
    // failure above it is empty and open() refuses.
    for (const XlsSheet& sheet : book->sheets()) tables_.push_back(describe(*book, sheet));
    book_ = std::move(book);
}

XlsSource::~XlsSource() = default;

std::unique_ptr<SourceCursor> XlsSource::open(size_t index, std::string& error) {
    if (!book_ || index >= tables_.size()) {
        error = "The workbook cannot be read.";
        return nullptr;
    }
    return std::make_unique<XlsCursor>(book_, book_->sheets()[index]);
}

}  // namespace zorv::sql

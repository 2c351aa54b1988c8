#include "platform/sql/xls_source.h"

#include <freexl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "platform/runtime/text.h"

namespace zorv::sql {

namespace {

// Rows below the heading that decide a column's type, as the platform's driver guesses it.
constexpr unsigned typeGuessRows = 8;

bool isText(const FreeXL_CellValue& c) {
    return c.type == FREEXL_CELL_TEXT || c.type == FREEXL_CELL_SST_TEXT ||
           c.type == FREEXL_CELL_TIME;
}

std::string numberText(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

// Digits after the decimal point that `v` needs (at most 6).
int decimalsOf(double v) {
    const std::string t = numberText(v);
    const size_t dot = t.find('.');
    if (dot == std::string::npos || t.find('e') != std::string::npos) return 0;
    return std::min<int>(6, static_cast<int>(t.size() - dot - 1));
}

class XlsCursor : public SourceCursor {
public:
    XlsCursor(const void* handle, unsigned short sheet, unsigned rows)
        : handle_(handle), sheet_(sheet), rows_(rows) {}

    bool next() override { return ++row_ < rows_; }
    void rewind() override { row_ = 0; }

    Cell cell(int field) override {
        FreeXL_CellValue cell{};
        freexl_select_active_worksheet(handle_, sheet_);
        if (freexl_get_cell_value(handle_, row_, static_cast<unsigned short>(field), &cell) !=
            FREEXL_OK)
            return Cell::null();
        switch (cell.type) {
            case FREEXL_CELL_INT:
                return Cell::whole(cell.value.int_value);
            case FREEXL_CELL_DOUBLE:
                return Cell::real(cell.value.double_value);
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                if (cell.value.text_value) return Cell::utf8(cell.value.text_value);
                return Cell::null();
            default:
                return Cell::null();
        }
    }


private:
    const void* handle_;
    unsigned short sheet_;
    unsigned rows_;
    unsigned row_ = 0;  // row 0 holds the column names
};

}  // namespace

XlsSource::XlsSource(const std::string& path, std::string& error) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "The file " + path + " cannot be read.";
        return;
    }
    if (freexl_open(path.c_str(), &handle_) != FREEXL_OK) {
        error = "The file " + path + " is not an Excel workbook or is damaged.";
        return;
    }
    unsigned sheets = 0;
    if (freexl_get_info(handle_, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK) sheets = 0;
    for (unsigned s = 0; s < sheets && s < 65536; ++s) {
        const char* name = nullptr;
        unsigned rows = 0;
        unsigned short cols = 0;
        if (freexl_get_worksheet_name(handle_, static_cast<unsigned short>(s), &name) !=
                FREEXL_OK ||
            !name ||
            freexl_select_active_worksheet(handle_, static_cast<unsigned short>(s)) != FREEXL_OK ||
            freexl_worksheet_dimensions(handle_, &rows, &cols) != FREEXL_OK)
            continue;
        SourceTable t;
        t.name = std::string(name) + "$";
        std::set<std::string> seen;
        for (unsigned short c = 0; c < std::max<unsigned short>(cols, 1); ++c) {
            FreeXL_CellValue head{};
            std::string colName;
            if (rows > 0 && freexl_get_cell_value(handle_, 0, c, &head) == FREEXL_OK) {
                if (isText(head) && head.value.text_value)
                    colName = head.value.text_value;
                else if (head.type == FREEXL_CELL_INT)
                    colName = std::to_string(head.value.int_value);
                else if (head.type == FREEXL_CELL_DOUBLE)
                    colName = numberText(head.value.double_value);
                else if ((head.type == FREEXL_CELL_DATE || head.type == FREEXL_CELL_DATETIME) &&
                         head.value.text_value)
                    colName = head.value.text_value;
            }
            const std::string key = Upper(colName);
            if (AllTrim(colName).empty() || seen.count(key)) {
                colName = "F";
                colName += std::to_string(c + 1);
            }
            seen.insert(Upper(colName));

            int numbers = 0, dates = 0, texts = 0, decimals = 0;
            for (unsigned r = 1; r < rows && r <= typeGuessRows; ++r) {
                FreeXL_CellValue cell{};
                if (freexl_get_cell_value(handle_, r, c, &cell) != FREEXL_OK) continue;
                if (cell.type == FREEXL_CELL_INT)
                    ++numbers;
                else if (cell.type == FREEXL_CELL_DOUBLE) {
                    ++numbers;
                    decimals = std::max(decimals, decimalsOf(cell.value.double_value));
                } else if (cell.type == FREEXL_CELL_DATE || cell.type == FREEXL_CELL_DATETIME)
                    ++dates;
                else if (isText(cell))
                    ++texts;
            }
            if (numbers > 0 && dates == 0 && texts == 0)
                t.fields.push_back({colName, 'N', 15, decimals, "NUMBER", 8, true});
            else if (dates > 0 && numbers == 0 && texts == 0)
                t.fields.push_back({colName, 'D', 8, 0, "DATETIME", 93, true});
            else
                t.fields.push_back({colName, 'C', 255, 0, "VARCHAR", 12, true});
        }
        tables_.push_back(std::move(t));
        rowCounts_.push_back(rows);
        sheetIndexes_.push_back(static_cast<unsigned short>(s));
    }
}

XlsSource::~XlsSource() {
    if (handle_) freexl_close(handle_);
}

std::unique_ptr<SourceCursor> XlsSource::open(size_t index, std::string& error) {
    if (!handle_ || index >= tables_.size()) {
        error = "The workbook cannot be read.";
        return nullptr;
    }
    return std::make_unique<XlsCursor>(handle_, sheetIndexes_[index], rowCounts_[index]);
}

}  // namespace zorv::sql

#pragma once
// The worksheets of an Excel workbook (.XLS) as tables named "sheet$" whose
// first row gives the column names.

#include <memory>
#include <string>

#include "platform/runtime/os_path.h"
#include "platform/sql/data_source.h"

namespace zorv::sql {

class XlsWorkbook;

class XlsSource : public DataSource {
public:
    /// Reads the sheets of the workbook at `path`; `error` is set when
    /// it cannot be opened as a workbook.
    XlsSource(const OsPath& path, std::string& error);
    ~XlsSource() override;
    std::unique_ptr<SourceCursor> open(size_t index, std::string& error) override;

private:
    std::shared_ptr<const XlsWorkbook> book_;
};

}  // namespace zorv::sql

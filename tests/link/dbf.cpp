// DBF tables, their indexes and expressions, and the browse window.

#include <memory>

#include "lib/dbf/browse_menu.h"
#include "lib/dbf/db_server.h"
#include "lib/dbf/db_status.h"
#include "lib/dbf/dbf_browser.h"
#include "lib/dbf/dbf_form_view.h"
#include "lib/dbf/frm_browse_data.h"
#include "lib/dbf/menu_resource.h"
#include "link_check.h"
#include "platform/dbf/code_page.h"
#include "platform/dbf/dbf_field.h"
#include "platform/dbf/dbf_status.h"
#include "platform/dbf/dbf_table.h"
#include "platform/dbf/index_key.h"
#include "platform/dbf/memo_file.h"
#include "platform/dbf/ntx_index.h"
#include "platform/dbf/table_orders.h"
#include "platform/dbf/xbase_expression.h"

namespace uses {
namespace {

using namespace zorv;

// Stands in for a table record, so that expressions and keys can be evaluated without a file.
// Fields count from 1 in the order of kFields: 1 is NAAM with "Jan", any other number gives 5, the
// value for NR.
struct Row : XbaseRecord {
    Value field(int n) const override { return n == 1 ? Value("Jan") : Value(5); }
    bool deleted() const override { return false; }
    uint32_t recNo() const override { return 1; }
};

// Shared by the table, the filter and the index key. The widths matter: the checks below expect 4
// for NR and a key length of 10 for NAAM, and the order must match Row::field.
const std::vector<DbfField> kFields{{"NAAM", 'C', 10, 0}, {"NR", 'N', 4, 0}};

// Needs an existing, writable directory, because it creates t.dbf, t.ntx and m.dbt there.
void engine(const std::string& dir) {
    check(DbfTable::create(pathToUtf8(dir + "/t.dbf"), kFields).ok(), "DbfTable creates a table");
    DbfTable table;
    const DbfStatus opened = table.open(pathToUtf8(dir + "/t.dbf"), DbfTable::OpenMode::Shared);
    // The order inside the condition counts: the record must be appended before a field of it can
    // be filled, and && stops at the first step that fails.
    check(opened.ok() && table.append().ok() && table.fieldPut("NAAM", Value("Piet")).ok(),
          "DbfTable appends");
    // Just the first four characters are compared, so blanks that pad the name to its width of 10
    // make no difference.
    check(table.fields().at(1).length == 4 &&
              table.fieldGet("NAAM").asString().substr(0, 4) == "Piet",
          "DbfField of a table");
    check(!DbfStatus::lockConflict("x").ok(), "DbfStatus of a conflict");
    table.close();

    const Row row;
    // Row gives 5 for NR, so "NR > 4" holds and the filter must accept the record. The result of
    // parse is tested before it is used, since a text that fails to parse gives nothing to call.
    auto filter = XbaseExpression::parse("NR > 4", kFields, "T", XbaseExpression::Use::Filter);
    check(filter && filter->accepts(row), "XbaseExpression over an XbaseRecord");
    const CodePage cp = CodePage::fromNumber(1252);
    auto key = IndexKey::make("NAAM", kFields, "T", row, cp);
    check(cp.isAnsi() && key && key->length() == 10 && key->of(row).substr(0, 3) == "Jan",
          "IndexKey and CodePage");

    // The key length of 10 equals the width of NAAM, the field that the key expression names.
    NtxIndex::Layout layout{"NAAM", 10, 0, false};
    // Supplies the entries for a new index through its two reference parameters. It returns false
    // at once, so the index is built without any keys.
    const auto none = [](std::string&, uint32_t&) { return false; };
    NtxIndex index;
    // The key length is read back through an index object that was not given the layout, so the 10
    // has to come from the file.
    check(NtxIndex::create(pathToUtf8(dir + "/t.ntx"), layout, none).ok() &&
              index.open(pathToUtf8(dir + "/t.ntx"), false, true).ok() &&
              index.layout().keyLength == 10,
          "NtxIndex");
    index.close();
    TableOrders orders;
    check(orders.size() == 0 && orders.current() == nullptr, "TableOrders start empty");

    check(MemoFile::create(pathToUtf8(dir + "/m.dbt")).ok(), "MemoFile creates a file");
    MemoFile memo;
    // Filled in by append and passed on to read, which is why append must come first in the
    // condition below.
    uint32_t block = 0;
    std::string back;
    check(memo.open(pathToUtf8(dir + "/m.dbt"), MemoFile::Kind::Dbt3, true).ok() &&
              memo.append("memo", block).ok() && memo.read(block, back).ok() && back == "memo",
          "MemoFile keeps a text");
}

void tools(const std::string& dir) {
    auto server = std::make_shared<DbServer>();
    const std::vector<FieldDesc> desc{{"Naam", "NAAM", FieldSpec("C", 10, 0)}};
    // MaakDbf takes the path as it is, while open wants it converted to UTF-8.
    check(server->MaakDbf(dir + "/s.dbf", desc) && server->open(pathToUtf8(dir + "/s.dbf")).ok(),
          "DbServer and FieldDesc");
    // Field numbers start at 1, so the first field of the description is 1.
    check(server->VeldNr("NAAM", "C") == 1 && server->WachtAppend(), "DbServer finds its field");
    const DbStatus status(*server);
    check(status.dwRecNr == server->recNo(), "DbStatus keeps the position");

    // The browser and the form get a plain pointer, the window further down a shared one. The
    // server is declared before all three, so it is destroyed after them.
    DbfBrowser browser;
    browser.Use(server.get());
    DbfFormView form;
    form.Use(server.get());
    check(browser.table() == server.get() && !form.edited(), "DbfBrowser and DbfFormView");
    frmBrowseData window({}, server);
    check(window.Server() == server && window.Browser() != nullptr, "frmBrowseData");

    const std::optional<MenuResource> resource = loadMenuResource("BrowseMenu");
    // Each level is tested before it is indexed. If the resource, its first popup or that popup's
    // first item is missing, item stays null and the check fails instead of reading an empty list.
    const bool hasItem =
        resource && !resource->popups.empty() && !resource->popups[0].items.empty();
    const MenuResourcePopup* popup = hasItem ? &resource->popups[0] : nullptr;
    const MenuResourceItem* item = popup ? &popup->items[0] : nullptr;
    check(item && item->id != 0, "MenuResource, MenuResourcePopup and MenuResourceItem");
    BrowseMenu menu;
    BrowseMenu_Accelerator accelerator;
    check(menu.loaded() && accelerator.Handle() != 0, "BrowseMenu and BrowseMenu_Accelerator");
}

}  // namespace

// The two parts use different file names in dir, so neither depends on what the other left behind.
void dbf(const std::string& dir) {
    engine(dir);
    tools(dir);
}

}  // namespace uses

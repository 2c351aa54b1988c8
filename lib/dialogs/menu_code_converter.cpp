/*
 * Translates menu source text into new source text. Convert_MEDcode_2_KX_menucode finds the
 * folder, reads the input, evens out its line ends and gives the text to Converter, whose result
 * is written and opened in the viewer. Converter first collects a record per registered item, then
 * adds separators from the resource part and buttons from the tip-text calls, and finally prints
 * the records. The two middle steps look up records by menu id, so the items must be read first.
 * Messages and progress leave Converter through two callbacks.
 */
#include "lib/dialogs/menu_code_converter.h"

#include <QWidget>
#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

#include "lib/general/file_ops.h"
#include "lib/general/shell.h"
#include "platform/gui/fixed_text.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/private_files.h"
#include "platform/runtime/text.h"
#include "platform/settings/settings.h"
#include "platform/ui/ui_service.h"

namespace zorv {
namespace {

constexpr char kCaption[] = "Convert_MEDcode_2_KX_menucode";
constexpr char kCrLf[] = "\r\n";
constexpr size_t npos = std::string::npos;

// The small window that shows which step the conversion is at.
class ConversionProgress {
public:
    // Qt::Window keeps this a separate window even when the owner is its parent. The customized
    // hints give it a title but no close button.
    explicit ConversionProgress(const WindowPtr& owner)
        : window_(owner ? owner->widget() : nullptr,
                  Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
        window_.setWindowTitle(QStringLiteral("Convert MEDcode -> KX_menucode"));
        window_.setFixedSize(400, 65);
        line_ = new FixedText(&window_);  // owned by the window
        line_->setGeometry(7, 3, 380, 20);
        window_.show();
    }
    void step(const std::string& text) {
        line_->TextValue(text);
        // The conversion runs without returning to the event loop, so events are pumped here to
        // let the new text be painted.
        ui().pumpEvents();
    }
    ~ConversionProgress() { window_.close(); }

private:
    QWidget window_;
    FixedText* line_;
};

// One menu item, filled in over several steps. Caption, description, key and tip are held as
// source text ready for printing, quotes included, while menuId serves only to match the item with
// resource lines and toolbar calls.
struct MenuRecord {
    std::string menuId;
    std::string symbol;
    std::string caption;
    std::string description;
    std::string key;  // empty: no accelerator
    bool submenu = false;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool separator = false;
    std::string icon;
    std::string tip;
    bool toolbarSeparator = false;
    int toolbarOrder = 0;  // 0: no tip-text call
};

std::string logic(bool b) {
    return b ? "TRUE" : "FALSE";
}

bool contains(std::string_view s, std::string_view what) {
    return s.find(what) != std::string_view::npos;
}

// Takes the text between the next two double quotes at or after `from`;
// moves `from` past the second one.  Nothing when there are not two.
std::optional<std::string> nextQuoted(const std::string& s, size_t& from) {
    // An npos from a failed search may be passed straight in and gives nothing. On failure `from`
    // stays where it was. For ,"&Open","Opens a file" the first call returns &Open and the second
    // Opens a file.
    if (from == npos || from > s.size()) return std::nullopt;
    const size_t q1 = s.find('"', from);
    const size_t q2 = q1 == npos ? npos : s.find('"', q1 + 1);
    if (q2 == npos) return std::nullopt;
    from = q2 + 1;
    return s.substr(q1 + 1, q2 - q1 - 1);
}

// Positions found in the upper-cased copy are used to cut from the original, so both texts must
// keep the same length. The copy is built from src_, which therefore has to stay declared before
// up_. The text must not change after construction, because the line index holds views into it.
class Converter {
public:
    Converter(std::string src, std::function<void(const std::string&)> say,
              std::function<void(const std::string&)> step)
        : src_(std::move(src)), up_(Upper(src_)), say_(std::move(say)), step_(std::move(step)) {}

    bool hasInit() const { return contains(up_, "METHOD INIT("); }

    std::string run() {
        readItems();
        readSeparators();
        readToolbar();
        return output();
    }

private:
    void readItems() {
        static const std::string marker = "SELF:REGISTERITEM";
        for (size_t pos = up_.find(marker); pos != npos; pos = up_.find(marker, pos)) {
            step_("Item " + std::to_string(records_.size() + 1));
            // A call ends at the first ")" that stands right before a line end, so it may span
            // several lines as long as no earlier line ends in ")".
            const size_t end = src_.find(std::string(")") + kCrLf, pos);
            if (end == npos) {
                // Positions in messages count from 1.
                say_("No end found for Item starting at Pos " + std::to_string(pos + 1) + ".");
                return;  // no later item can have an end either
            }
            records_.push_back(parseItem(src_.substr(pos, end - pos + 1)));
            pos = end + 1;
        }
    }

    MenuRecord parseItem(const std::string& item) {
        MenuRecord r;
        if (const size_t p = item.find("IDM_"); p != npos)
            r.menuId = item.substr(p, item.find(',', p) - p);
        r.submenu = contains(Upper(item), "},GETSUBMENU(");
        // Stays npos when there is no HyperLabel, which leaves caption and description empty
        // instead of picking up some other quoted text.
        size_t cursor = npos;
        if (const size_t h = item.find("HyperLabel{#"); h != npos) {
            // 11 is the length of "HyperLabel{", so the "#" stays in the symbol and #FileOpen can
            // be printed as it is.
            const size_t s = h + 11;
            cursor = item.find(',', s);
            r.symbol = item.substr(s, cursor - s);
        }
        r.caption = nextQuoted(item, cursor).value_or("");
        // A submenu gets an empty literal; for a command the cursor already stands behind the
        // caption, so the next quoted text is the description.
        if (r.submenu)
            r.description = "\"\"";
        else
            r.description = "\"" + nextQuoted(item, cursor).value_or("") + "\"";
        // The key text follows a real tab character. The caption &Open, tab, CTRL+O gives the key
        // O with ctrl set and is printed as "&Open"+KX_C_TAB+"CTRL+O": the replacement closes the
        // literal and opens a new one, and the outer quotes are added last.
        if (const size_t tab = r.caption.find('\t'); tab != npos) {
            readKey(r, r.caption.substr(tab + 1));
            r.caption = StrTran(r.caption, "\t", "\"+KX_C_TAB+\"");
        }
        r.caption = "\"" + r.caption + "\"";
        return r;
    }

    // Strips the modifiers from its own copy of the key text and maps what remains. CTRL+SHIFT+S
    // loses SHIFT+, then CTRL+, and ends as Asc('S'). The match is case-sensitive. For an unknown
    // key r.key stays empty, so the item is printed without a shortcut.
    void readKey(MenuRecord& r, std::string key) {
        const auto modifier = [&key](const char* word, bool& flag) {
            if (!contains(key, word)) return;
            flag = true;
            key = StrTran(key, std::string(word) + "+");
        };
        modifier("SHIFT", r.shift);
        modifier("CTRL", r.ctrl);
        modifier("ALT", r.alt);
        // The size test is needed because contains would also accept a run such as "AB". A lone
        // "F" is taken here as a letter, before the function keys are tried.
        if (key.size() == 1 && contains("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890", key))
            r.key = "Asc('" + key + "')";
        else if (!key.empty() && key[0] == 'F' &&
                 contains("|F1|F2|F3|F4|F5|F6|F7|F8|F9|F10|F11|F12|", key))
            r.key = "KEY" + key;
        else if (key == "PGUP")
            r.key = "KEYPAGEUP";
        else if (key == "PGDOWN")
            r.key = "KEYPAGEDOWN";
        else
            say_("Unknown key " + key);
    }

    // The position of the first CR LF at or after `from` that the id stands right before.
    size_t findIdLine(const std::string& id, size_t from) {
        // One scan per id length replaces a scan per id: the index maps the text of that length
        // before each line end to the line end's position, and try_emplace keeps the first.
        auto& index = lineEnds_[id.size()];
        // The index of a length is built on its first request, from that call's `from`. Later
        // calls must pass the same start, as readSeparators does.
        if (indexed_.insert(id.size()).second)
            for (size_t e = src_.find(kCrLf, from); e != npos; e = src_.find(kCrLf, e + 1))
                if (e >= from + id.size())
                    index.try_emplace(std::string_view(src_).substr(e - id.size(), id.size()), e);
        const auto it = index.find(id);
        return it == index.end() ? npos : it->second;
    }

    void readSeparators() {
        const size_t base = up_.find("RESOURCE IDM_");
        // Without a resource part no item gets a separator, and no message is shown.
        if (base == npos) return;
        for (size_t n = 1; n <= records_.size(); ++n) {
            MenuRecord& r = records_[n - 1];
            step_("Separator after item " + std::to_string(n));
            const size_t e = findIdLine(r.menuId, base);
            if (e == npos) {
                say_("Item " + r.menuId + " not found.");
                continue;
            }
            // Skips CR and LF to the start of the line after the item; that line alone decides
            // about the separator.
            const size_t next = e + 2;
            const size_t lineEnd = src_.find(kCrLf, next);
            if (lineEnd == npos) {
                // Only the first four records raise this box; for later ones the separator just
                // stays off.
                if (n <= 4)
                    say_("No end found for item " + r.menuId + " after pos " +
                         std::to_string(next + 1) + kCrLf + kCrLf + src_.substr(next, 300));
                continue;
            }
            r.separator =
                contains(std::string_view(src_).substr(next, lineEnd - next), "MENUITEM SEPARATOR");
        }
    }

    void readToolbar() {
        static const std::string marker = "OTB:ADDTIPTEXT(";
        std::unordered_map<std::string, size_t> byId;
        // Runs backwards so that the first record wins when several share an id.
        for (size_t i = records_.size(); i-- > 0;) byId[records_[i].menuId] = i;
        int count = 0;
        for (size_t pos = up_.find(marker); pos != npos;) {
            const size_t end = src_.find(std::string(")") + kCrLf, pos);
            if (end == npos) {
                say_("No end found for toolbar item starting at Pos " + std::to_string(pos + 1) +
                     ".");
                return;
            }
            const std::string call = src_.substr(pos, end - pos + 1);
            const std::string args = call.substr(marker.size(), call.size() - marker.size() - 1);
            const size_t c1 = args.find(',');
            const size_t c2 = c1 == npos ? npos : args.find(',', c1 + 1);
            const std::string icon = args.substr(0, c1);
            const std::string id = c1 == npos ? "" : args.substr(c1 + 1, c2 - c1 - 1);
            std::string tip;
            if (c2 != npos) {
                const size_t q = call.find("\")", marker.size() + c2 + 1);
                // The tip ends at the first quote followed by ")", which drops anything after the
                // call on the same line. In oTB:AddTipText(IDT_OPEN,IDM_Open,"Open") the marker
                // has 15 characters and c2 is 17, so the tip starts at 33; q is 38, and the length
                // 38 - 15 - 17 = 6 includes both quotes.
                tip = q == npos ? args.substr(c2 + 1)
                                : call.substr(marker.size() + c2 + 1, q - marker.size() - c2);
            }
            step_("Toolbar item with icon " + icon);
            // Found ahead of time because it also bounds the stretch searched for a separator;
            // after the last call none is looked for.
            const size_t next = up_.find(marker, end + 1);
            if (const auto it = byId.find(id); it != byId.end()) {
                // A second call for the same id overwrites icon, tip and order, so a record gives
                // at most one button.
                MenuRecord& r = records_[it->second];
                r.icon = icon;
                r.tip = tip;
                r.toolbarOrder = ++count;
                if (next != npos && contains(std::string_view(src_).substr(end + 1, next - end - 1),
                                             "IDT_SEPARATOR"))
                    r.toolbarSeparator = true;
            } else {
                say_("Item " + id + " has not been found in the menu" + kCrLf + kCrLf + call +
                     kCrLf + kCrLf + icon);
            }
            pos = next;
        }
    }

    std::string output() {
        std::string out;
        const auto line = [&out](const std::string& s) { out += s + kCrLf; };
        line("TEXTBLOCK __KX_menu_code");
        line("* Conversion of MED code to KX_menu code");
        line("* " + std::to_string(records_.size()) + " menu items found");
        line("*");
        line("* MENU SECTION");
        line("*");
        for (size_t n = 1; n <= records_.size(); ++n) {
            const MenuRecord& r = records_[n - 1];
            step_("Output for menu item " + std::to_string(n) + " / " +
                  std::to_string(records_.size()));
            // A submenu becomes a remark in the result, with no call generated for it.
            if (r.submenu) {
                line("* SubMenu " + r.symbol + " , " + r.caption + " , " + r.description + " , ");
            } else {
                std::string s = "SELF:AddItem(" + r.symbol + "," + r.caption + "," + r.description;
                // The modifiers follow in the order of KX_Menu::AddItem: shift, ctrl, alt. CTRL+O
                // ends the call with Asc('O'),FALSE,TRUE,FALSE.
                if (!r.key.empty())
                    s += "," + r.key + "," + logic(r.shift) + "," + logic(r.ctrl) + "," +
                         logic(r.alt);
                s += ")";
                if (!r.icon.empty()) s += "  // ToolBar item found";
                line(s);
            }
            if (r.separator) line("SELF:AppendItem(MENUSEPARATOR)");
        }
        line("*");
        line("* TOOLBAR SECTION");
        line("*");
        std::vector<const MenuRecord*> toolbar;
        for (const MenuRecord& r : records_)
            if (r.toolbarOrder > 0) toolbar.push_back(&r);
        // The records are in menu order, while the buttons must follow the order of the tip-text
        // calls.
        std::stable_sort(toolbar.begin(), toolbar.end(), [](const auto* a, const auto* b) {
            return a->toolbarOrder < b->toolbarOrder;
        });
        for (size_t n = 1; n <= toolbar.size(); ++n) {
            const MenuRecord& r = *toolbar[n - 1];
            step_("Output for toolbar item " + std::to_string(n) + " / " +
                  std::to_string(toolbar.size()));
            // KX_Menu hands out its ids at run time, so the printed line asks for the id by method
            // symbol instead of naming the old menu id.
            if (!r.icon.empty())
                line("SELF:AddItem(" + r.icon + ", " + "oMenu:GetIDByMethod(" + r.symbol + "), " +
                     r.tip + ")");
            if (r.toolbarSeparator) line("SELF:AddItem(IDT_SEPARATOR)");
        }
        return out;
    }

    std::string src_;
    std::string up_;
    std::function<void(const std::string&)> say_;
    std::function<void(const std::string&)> step_;
    std::vector<MenuRecord> records_;
    // Per id length: the text before each CR LF -> the first such CR LF.
    std::unordered_map<size_t, std::unordered_map<std::string_view, size_t>> lineEnds_;
    std::set<size_t> indexed_;
};

// Line ends as the menu editor writes them: a lone LF becomes CR LF.
std::string withCrLf(std::string src) {
    std::string out;
    out.reserve(src.size() + src.size() / 32);
    for (size_t i = 0; i < src.size(); ++i) {
        // The searches above rely on CR LF. Looking at the preceding input character leaves
        // existing pairs alone: "a\nb\r\n" becomes "a\r\nb\r\n". A lone CR is kept.
        if (src[i] == '\n' && (i == 0 || src[i - 1] != '\r')) out += '\r';
        out += src[i];
    }
    return out;
}

}  // namespace

std::string menuCodeFolder(std::string* why) {
    const std::string folder = Settings::instance().path("Developer", "TmpFolder");
    // The cache folder is used only when the setting is blank; a setting that is refused gives an
    // empty result, not this fallback.
    if (AllTrim(folder).empty()) return privateCacheFolder(why);
    std::string reason;
    if (!isPrivateFolder(folder, &reason)) {
        if (why) *why = folder + ": " + reason;
        return {};
    }
    return folder;
}

void Convert_MEDcode_2_KX_menucode(const WindowPtr& oOwner) {
    const auto say = [](const std::string& text) {
        ui().messageBox({kCaption, text, MB_OK | MB_ICONINFORMATION, nullptr, false});
    };
    std::string why;
    const std::string folder = menuCodeFolder(&why);
    if (folder.empty()) {
        say("There is no folder of your own for the files of the conversion (" + why + ").");
        return;
    }
    const std::string inFile = folder + "/MEDcode.txt";
    const std::string outFile = folder + "/KX_Menucode.txt";
    // Declared before the converter, whose step callback refers to it. Its destructor closes the
    // window on the early returns too.
    ConversionProgress progress(oOwner);
    if (!fileExists(inFile)) {
        say("File " + inFile + " does not exist.");
        return;
    }
    std::string src;
    if (!readWholeFile(inFile, &src)) {
        say("File " + inFile + " could not be read.");
        return;
    }
    Converter converter(withCrLf(std::move(src)), say,
                        [&progress](const std::string& s) { progress.step(s); });
    // Checked before the run, so a file without Init() leaves the output file untouched.
    if (!converter.hasInit()) {
        say("There is no Init() method in the file.");
        return;
    }
    const std::string text = converter.run();
    progress.step("Writing output file ...");
    // A fresh file renamed over the old one: nothing planted there is written through.
    PendingFile out(outFile);
    // The commit is tried only after a complete write, and the viewer opens only when both
    // succeeded.
    if (!out.write(text) || !out.commit(static_cast<long long>(text.size()))) {
        say("File " + outFile + " could not be written (" + out.error() + ").");
        return;
    }
    ToonTekstBestand(outFile);
}

}  // namespace zorv

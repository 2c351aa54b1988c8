// The windows of the viewer, the transfers, the zip engine and the box
// window, with their helpers; also the mail object.  Windows are built, not
// shown.

#include <QByteArray>
#include <QWidget>
#include <array>
#include <memory>

#include "lib/boxwindow/box_window.h"
#include "lib/boxwindow/box_window_item.h"
#include "lib/boxwindow/frm_demo_box_window.h"
#include "lib/boxwindow/key_down_owner.h"
#include "lib/boxwindow/no_key_combo_box.h"
#include "lib/boxwindow/no_key_sle.h"
#include "lib/general/out_file.h"
#include "lib/mail/email.h"
#include "lib/mail/recipient_pairs.h"
#include "lib/transfer/frm_ftp_manual.h"
#include "lib/transfer/frm_ftp_progress.h"
#include "lib/transfer/frm_pop_manual.h"
#include "lib/transfer/ftp_owner.h"
#include "lib/transfer/kx_ftp.h"
#include "lib/transfer/window_busy.h"
#include "lib/viewer/csv_export_writer.h"
#include "lib/viewer/export_column.h"
#include "lib/viewer/export_options.h"
#include "lib/viewer/export_writer.h"
#include "lib/viewer/frm_grovik.h"
#include "lib/viewer/icon_grovik.h"
#include "lib/viewer/txt_export_writer.h"
#include "lib/viewer/xml_export_writer.h"
#include "lib/zip/kiv_add_options.h"
#include "lib/zip/kiv_extract_options.h"
#include "lib/zip/kiv_sfx_options.h"
#include "lib/zipwindows/add_wnd.h"
#include "lib/zipwindows/delete_wnd.h"
#include "lib/zipwindows/extract_wnd.h"
#include "lib/zipwindows/frm_kiv_zip.h"
#include "lib/zipwindows/frm_kiv_zip_unzip.h"
#include "lib/zipwindows/frm_zorv_bijwerken.h"
#include "lib/zipwindows/list_menu.h"
#include "lib/zipwindows/menu_data.h"
#include "lib/zipwindows/sfx_wnd.h"
#include "lib/zipwindows/update_signature.h"
#include "lib/zipwindows/zip_icons.h"
#include "link_check.h"
#include "platform/gui/tree_view.h"
#include "platform/gui/virtual_keys.h"
#include "platform/inet/ftp.h"

namespace uses {
namespace {

using namespace zorv;

// Builds the viewer, transfer, zip and box windows with their helpers and checks the state they
// have without a logon to a server. Listeners takes text and key callbacks, so that an owner
// interface can be called through a reference to the base and the effect read from the object.
// windows() runs the four groups in turn and passes dir to the two that name files. Each group
// makes its own objects and reports through check(), so a failed check does not stop the next.
struct Listeners : FtpAddInfoOwner, SleKeyOwner {
    void FtpAddInfo(const std::string& text) override { info += text; }
    bool OnSleKeyDown(uint16_t keyCode) override { return keyCode == VK_RETURN; }
    std::string info;
};

void viewer(const std::string& dir) {
    const std::array<ExportColumn, 2> columns{ExportColumn{"NAAM", 'C', 4, 0, 4, 1, true},
                                              ExportColumn{"NR", 'N', 3, 0, 3, 2, true}};
    // The cells stand in the order of the columns: "Jan" belongs to NAAM and "12" to NR.
    const std::array<ExportCell, 2> cells{ExportCell{"Jan", false, 0}, ExportCell{"12", false, 1}};
    OutFile csvFile;
    csvFile.create(dir + "/export.csv");
    CsvExportWriter csv(csvFile, columns);
    // The calls go through the base type, so they reach the CSV code by virtual dispatch.
    ExportWriter& writer = csv;
    writer.header();
    writer.row(cells);
    writer.footer();
    // The file is created before the writer gets it and closed after footer(). The result of
    // close() is the one thing tested for the whole sequence.
    check(csvFile.close(), "CsvExportWriter writes through ExportWriter");
    std::string line;
    TxtExportWriter::appendRow(line, columns, cells);
    // The row must begin with the first cell; the second may stand anywhere after it, because the
    // padding is not tested.
    check(line.find("Jan") == 0 && line.find("12") != std::string::npos,
          "TxtExportWriter lays out a row");
    OutFile xmlFile;
    xmlFile.create(dir + "/export.xml");
    XmlExportWriter xml(xmlFile, columns, "T", false, false);
    xml.header();
    xml.row(cells);
    xml.footer();
    check(xmlFile.close(), "XmlExportWriter writes");

    frmGrovik grovik;
    ExportOptions options;
    options.csv = true;
    grovik.setExportOptions(options);
    // anyFile() holds with csv as the one option that was set here.
    check(grovik.exportOptions().csv && grovik.exportOptions().anyFile(),
          "frmGrovik keeps ExportOptions");
    grovik.aStruct.push_back(GrovikColumn{"NAAM", "C", 10, 0, true});
    check(grovik.aStruct.front().selected && grovik.oDCLBTABLE != nullptr,
          "GrovikColumn in frmGrovik");
    check(!IconGrovik().isNull(), "IconGrovik");
}

void transfer() {
    Listeners listeners;
    FtpAddInfoOwner& addInfo = listeners;
    addInfo.FtpAddInfo("info");
    check(listeners.info == "info", "FtpAddInfoOwner");

    frmFtpProgress progress;
    FtpProgressOwner& bar = progress;
    FtpProgressBytesOwner& bytes = progress;
    FtpProgressTimeLeftOwner& timeLeft = progress;
    FtpStopOwner& stop = progress;
    // One window serves four interfaces: three hand out a part of it, which must exist after
    // construction, and FtpStop() is false as long as nobody has asked to stop.
    check(bar.FtpProgress() && bytes.FtpProgressBytes() && timeLeft.FtpProgressTimeLeft() &&
              !stop.FtpStop(),
          "frmFtpProgress and its owner interfaces");

    const FtpLogins logins{FtpLogin{"Een", "127.0.0.1", "u", "p", "/"},
                           FtpLogin{"Twee", "127.0.0.1", "u", "p", "/"}};
    frmFtpManual ftp({}, logins);
    const std::vector<FtpListRow>& ftpRows = ftp.rows();
    // The two logins fill no rows: the list is empty and the window idle right after it is built.
    check(ftpRows.empty() && !ftp.busy(), "frmFtpManual with FtpLogin rows and no FtpListRow");
    CFtp offline("link");
    // Without a connection the folder name and the listing come back empty, so a caller has to ask
    // Connected() to tell this from an empty folder.
    check(!offline.Connected() && offline.GetCurDir().empty() && offline.Directory().empty(),
          "CFtp without a login");
    KX_Ftp client;
    check(client.Status("bezig") == "bezig" && !KX_Ftp::TimeLeftText(61).empty(), "KX_Ftp");

    const PopAccounts accounts{PopAccount{"Een", "127.0.0.1", "u", "p"},
                               PopAccount{"Twee", "127.0.0.1", "u", "p"}};
    frmPopManual pop({}, accounts);
    const std::vector<PopMailRow>& popRows = pop.rows();
    bool busy = false;
    {
        // The guard sets busy on construction and clears it when the block ends; the check after
        // the block relies on that. Without a name the guard would be destroyed at once.
        const WindowBusy guard(pop, busy, 101, 111);
        check(busy && guard.outer(), "WindowBusy marks the window busy");
    }
    check(!busy && !pop.busy() && popRows.empty(),
          "frmPopManual with PopAccount rows and no PopMailRow");

    EMail mail;
    mail.MaakLeeg();
    check(mail.cSource == "M" && mail.cSubject.empty(), "EMail");
    const std::vector<RecipientPair> pairs =
        recipientPairs(Value::array({Value::array({"Jan", "jan@example.nl"})}));
    check(pairs.size() == 1 && pairs[0].address == "jan@example.nl", "RecipientPair");
}

void zipWindows(const std::string& dir) {
    KivAddOptions addOptions;
    AddWnd add({}, addOptions);
    KivExtractOptions extractOptions;
    ExtractWnd extract({}, extractOptions);
    extract.DirName(dir);
    TreeViewOwner& treeOwner = extract;
    // Calls the handler by hand, with the dialog's own tree and an empty string. No result is
    // tested, but the tree must exist by now, as it is dereferenced.
    treeOwner.TreeViewSelectionChanged(*extract.tree(), "");
    KivSFXOptions sfxOptions;
    SFXWnd sfx({}, sfxOptions);
    DeleteWnd remove({});
    // Comparing addresses shows that SFXOpt refers to the caller's options and is no copy. The
    // options must therefore outlive the window, which their earlier declaration ensures.
    check(add.levelSlider() && extract.folderField() && &sfx.SFXOpt == &sfxOptions &&
              remove.filesGroup(),
          "AddWnd, ExtractWnd, SFXWnd and DeleteWnd");

    frmKivZip zip;
    // Nothing here creates this archive; naming one that does not exist must not count as a
    // cancel.
    zip.ZipFileName(dir + "/none.zip");
    check(zip.zipControl() && zip.listMenu() && !zip.cancelled(), "frmKivZip and its ListMenu");
    const frmKivZip::Progress& progress = zip.progress();
    check(progress.filesInJob == 0, "frmKivZip::Progress starts at nought");
    ListMenu menu;
    check(!menu.title().empty(), "ListMenu");
    frmKivZipUnzip unzip;
    check(unzip.lSuccess && unzip.bar() != nullptr, "frmKivZipUnzip");
    frmZorvBijwerken update;
    check(!update.updateFailed(), "frmZorvBijwerken");
    UpdateSignatureCheck signature(dir + "/none.gpg");
    // Neither the signature nor the archive exists. The refusal shows twice, in the result that
    // tests false and in the error text.
    check(!signature.checkedCopy(dir + "/none.zip") && !signature.error().empty(),
          "UpdateSignatureCheck refuses a missing archive");
    const std::optional<MenuData> data = readMenuData(QByteArray(
        R"({"name":"M","popups":[{"title":"T","items":[{"id":7,"text":"x","method":"m"}]}]})"));
    // data is tested before it is dereferenced, since it is empty when nothing could be read; at()
    // throws if a list holds fewer entries than expected.
    check(data && data->popups.at(0).items.at(0).id == 7, "MenuData");
    check(!ICON_ZIP().isNull() && !DELZIP().isNull() && !FLOPPY().isNull() &&
              !HARDDISK().isNull() && !NETWORK().isNull() && !CDROM().isNull() &&
              !CLOSE().isNull() && !OPEN().isNull(),
          "the zip window icons");
}

void boxWindow() {
    frmDemoBoxWindow demo;
    BoxWindow& box = demo;
    box.BoxClear();
    // Key names stand between bars. RIGHT has to be listed before the key is sent below.
    box.cNavKeysToBeUsed = "|RIGHT|";
    const BoxWindowItemPtr left = box.DefaultBoxWindowItem("A", 1, 1, 2, 2, "links");
    const BoxWindowItem& shown = *left;
    check(shown.cName == "A" && shown.cText == "links", "BoxWindow makes a BoxWindowItem");
    box.BoxDraw(left);
    // B differs from A in its name, its text and its first number, 6 against 1, which puts it to
    // the right of A. That is why VK_RIGHT goes from item 1 to item 2.
    box.BoxDraw(box.DefaultBoxWindowItem("B", 6, 1, 2, 2, "rechts"));
    box.BoxDrawFocussedNr(1);
    ComboKeyOwner& keys = demo;
    // The key is handled in the middle of this condition: FocusElement() has to be read after
    // OnComboKeyDown(), and the order of && sees to that.
    check(
        box.NamedBoxItems().size() == 2 && keys.OnComboKeyDown(VK_RIGHT) && box.FocusElement() == 2,
        "ComboKeyOwner moves the box window's focus");
    Listeners listeners;
    SleKeyOwner& sleKeys = listeners;
    check(sleKeys.OnSleKeyDown(VK_RETURN) && !sleKeys.OnSleKeyDown(VK_TAB), "SleKeyOwner");
    QWidget parent;
    // The Qt parent owns both fields and deletes them when it goes out of scope, so there is no
    // delete here.
    auto* combo = new NoKeyComboBox(&parent);
    combo->AddItem("a");
    auto* sle = new NoKeySle(&parent);
    sle->TextValue("b");
    check(combo->count() == 1 && sle->TextValue() == "b", "NoKeyComboBox and NoKeySle");
}

}  // namespace

void windows(const std::string& dir) {
    viewer(dir);
    transfer();
    zipWindows(dir);
    boxWindow();
}

}  // namespace uses

/*
 * Saves a table server's position, index order and filter, and puts them back later. SlaOp fills
 * the three fields; ZetTerug applies them, reports each step that fails and clears them through
 * Init. Saving over a state that was not cleared warns and then overwrites it. The marks kBof and
 * kEof take the place of a record number when the server stands before or after the records.
 */
#include "lib/dbf/db_status.h"

#include "lib/dbf/db_server.h"
#include "lib/dialogs/status_lines.h"
#include "lib/general/message.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/numbers.h"

namespace zorv {

DbStatus& DbStatus::Init(DbServer* oServer) {
    // Cleared before SlaOp runs, so its warning about a state still saved does not appear here.
    dwRecNr = 0;
    dwIndexNr = 0;
    cFilterTxt.clear();
    if (oServer) SlaOp(*oServer);
    return *this;
}

DbStatus& DbStatus::SlaOp(DbServer& oServer) {
    if (!IsLeeg()) ToonMelding("W", "Er is nog een status opgeslagen in oDbStatus !!!");
    // BOF is tested first, so a server that reports both BOF and EOF is saved as BOF.
    if (oServer.bof()) {
        dwRecNr = kBof;
        ToonStatus("SU-" + Time() + " BOF gezet");
    } else if (oServer.eof()) {
        dwRecNr = kEof;
        ToonStatus("SU-" + Time() + " EOF gezet");
    } else {
        dwRecNr = oServer.recNo();
    }
    dwIndexNr = oServer.IndexOrd();
    cFilterTxt = oServer.Filter();
    return *this;
}

DbStatus& DbStatus::ZetTerug(DbServer& oServer) {
    const std::string mode = TestVersie() ? "SU" : "W";
    if (IsLeeg()) {
        ToonMelding(mode, "Er is geen status opgeslagen in oDbStatus !!!");
        return *this;
    }
    // An empty saved filter means none was set, so a filter added since then has to be removed.
    if (cFilterTxt.empty()) {
        if (!oServer.ClearFilter()) ToonMelding(mode, "Filter leeg te maken ???" + Tekst(oServer));
    } else if (!oServer.SetFilter(cFilterTxt)) {
        ToonMelding(mode, "Filter niet terug kunnen zetten ???" + Tekst(oServer));
    }

    if (dwRecNr == kBof) {
        // The state before the first record has no number of its own; it is reached by stepping
        // back from the top. EOF is reached the same way from the bottom.
        if (oServer.goTop())
            oServer.skip(-1);
        else
            ToonMelding(mode, "Record niet terug kunnen zetten naar BOF ???" + Tekst(oServer));
    } else if (dwRecNr == kEof) {
        if (oServer.goBottom())
            oServer.skip(1);
        else
            ToonMelding(mode, "Record niet terug kunnen zetten naar EOF ???" + Tekst(oServer));
    } else if (!oServer.goTo(dwRecNr)) {
        ToonMelding(mode, "Recordnummer niet terug kunnen zetten naar " + NTrim(dwRecNr) + " ???" +
                              Tekst(oServer));
    }

    if (!oServer.SetOrder(dwIndexNr))
        ToonMelding(mode, "Indexnummer niet terug kunnen zetten ???" + Tekst(oServer));
    // Clears the state even when a step above failed, so a second ZetTerug finds nothing to put
    // back.
    return Init();
}

std::string DbStatus::Tekst(const DbServer& oServer) const {
    std::string text = "<.><.>dwRecNr<9><9>" + NTrim(dwRecNr) + " van " +
                       NTrim(oServer.recCount()) + "<.>dwIndexNr<9>" + NTrim(dwIndexNr) +
                       "<.>cFilterTxt<9><9>" + cFilterTxt + "<.>IndexList:";
    const Array list = oServer.IndexList();
    for (size_t i = 0; i < list.size(); ++i) {
        std::string name;
        // A row without a string in first place still gets its number in the list, with no name
        // behind it.
        if (list[i].isArray() && !list[i].asArray()->empty() && list[i].asArray()->at(0).isString())
            name = list[i].asArray()->at(0).asString();
        text += "<.><9>" + NTrim(static_cast<double>(i + 1)) + " " + name;
    }
    return text;
}

}  // namespace zorv

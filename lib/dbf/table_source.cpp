// DbServer::Data2Source: the table's contents as a method in source text.

#include "lib/dbf/db_server.h"
#include "lib/dialogs/question.h"
#include "lib/general/file_ops.h"
#include "lib/general/message.h"
#include "lib/general/out_file.h"
#include "platform/runtime/date.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/text.h"

namespace zorv {

namespace {

const std::string T = "\t";

std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
    // The search goes on behind the inserted text, so `to` may contain `from` without being
    // replaced again. `from` must not be empty, as that would match without end.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// A text value as a quoted source literal.
std::string textLiteral(const std::string& value) {
    // Works on a copy and drops the trailing spaces that pad a character field; a value of only
    // spaces becomes ''.
    std::string s = value;
    while (!s.empty() && s.back() == ' ') s.pop_back();
    // Must come first: the replacements below bring in apostrophes of their own, which have to
    // stay. An apostrophe in the data becomes a double quote, as it would end the literal.
    s = replaceAll(s, "'", "\"");
    s = replaceAll(s, "\r", "'+CHR(13)+'");
    s = replaceAll(s, "\n", "'+CHR(10)+'");
    s = replaceAll(s, "\t", "'+CHR(9)+'");
    s = replaceAll(s, "\xB3", "'+CHR(179)+'");
    // Removes the empty piece between two adjoining codes. "A", CR, LF, "B" stands here as
    // A'+CHR(13)+''+CHR(10)+'B and becomes A'+CHR(13)+CHR(10)+'B, which the outer quotes complete.
    s = replaceAll(s, "''+", "");
    s = replaceAll(s, "\x82", "\xE9");
    return "'" + s + "'";
}

std::string valueLiteral(const DbfField& field, const Value& value) {
    switch (field.type) {
        case 'C':
        case 'M':
            return textLiteral(value.isString() ? value.asString() : std::string());
        case 'N':
            // The number is written with the length and decimals of its own field; a value that is
            // no number is written as 0.
            return "Val('" +
                   Str(value.isNumber() ? value.asNumber() : 0.0, field.length, field.decimals) +
                   "')";
        case 'D': {
            const Date d = value.isDate() ? value.asDate() : Date();
            // An empty date gets its own constant, as there is no date text for CToD to read.
            return d.isNull() ? "NULL_DATE" : "CToD('" + DToC(d) + "')";
        }
        default:
            return std::string("Onverwachte veldsoort: ") + field.type;
    }
}

}  // namespace

// Writes a method whose DO CASE first rejects a server of another class or structure. The data and
// the loop that appends it stand in the OTHERWISE branch, so they run only when no check has
// struck.
DbServer& DbServer::Data2Source(std::optional<std::string> cClass,
                                std::optional<std::string> cMethod, std::optional<bool> lShow) {
    const std::string method = cMethod.value_or("Source2Data");
    const std::string name = method + ".PRG";

    if (fileExists(name)) {
        const Value answer =
            LeesKeuze("Oude source-file verwijderen",
                      "Wilt U bestaand source-file " + name + " verwijderen ?", Value("JANEE"));
        if (answer.isString() && answer.asString() == "JA") FileDel(name);
        // Asked again because the file is still there both after a refusal and after a failed
        // delete; either way it is left alone and nothing is written.
        if (fileExists(name)) return *this;
    }

    OutFile out;
    if (!out.FileInit(name)) {
        ToonMelding("W", "Bestand " + name +
                             " was niet te openen.<.><.>Er is geen source kode geschreven.");
        return *this;
    }
    const std::string n = NTrim(fieldCount());
    out.SchrijfHrt("METHOD " + method + " CLASS " + cClass.value_or("DBSERVER"));
    for (const char* line :
         {"*", "* Methode om data in dbServer te schrijven", "LOCAL aStruct AS ARRAY",
          "LOCAL aData := {} AS ARRAY", "LOCAL dwIndexNr AS DWORD", "LOCAL dwVeldNr AS DWORD", "*",
          "* Struktuur ophalen", "aStruct := SELF:DBStruct", "*", "* Checks op afkeur", "DO CASE"})
        out.SchrijfHrt(T + line);
    // The class check is written only when a class was given; without one the method belongs to
    // DBSERVER and checks the structure alone.
    if (cClass) {
        out.SchrijfHrt(T + "CASE ! IsInstanceOf(SELF,#" + *cClass + ")");
        out.SchrijfHrt(
            T + T +
            "ToonMelding('W','dbServer is niet van juiste klasse.<.>Deze moet van de klasse " +
            *cClass + " zijn.',GetShellWindow())");
    }
    // The count check precedes the field checks because DO CASE takes the first true case: with
    // too few fields the later cases, which index aStruct, are not reached.
    out.SchrijfHrt(T + "CASE ! ALen(aStruct) = " + n);
    out.SchrijfHrt(
        T + T +
        "ToonMelding('W','dbServer heeft '+NTrim(ALen(aStruct))+' velden.<.><.>Bij export had " +
        "dbServer er " + n + " !?',GetShellWindow())");
    for (int i = 1; i <= fieldCount(); ++i) {
        // fields() counts from 0, while fieldGet and the generated source count from 1.
        const DbfField& f = fields()[i - 1];
        const std::string nr = NTrim(i);
        // Type and name are compared as one text: a second field NAAM of type C gives CASE !
        // aStruct[2,DBS_TYPE]+aStruct[2,DBS_NAME] == 'CNAAM'.
        out.SchrijfHrt(T + "CASE ! aStruct[" + nr + ",DBS_TYPE]+aStruct[" + nr + ",DBS_NAME] == '" +
                       f.type + f.name + "'");
        out.SchrijfHrt(T + T + "ToonMelding('W','dbServer heeft geen veld " + f.name +
                       " van het type " + f.type + "',GetShellWindow())");
    }
    out.SchrijfHrt(T + "OTHERWISE");
    out.SchrijfHrt(T + T + "*");
    out.SchrijfHrt(T + T + "* Vullen van array om later Server te vullen");

    uint32_t records = 0;
    // The walk moves the server's own record position and does not put it back; after a full run
    // it stands at the end.
    DbfStatus moved = goTop();
    // The loop stops at the end of the table and on a failed move alike; `moved` tells the two
    // apart below.
    while (moved && !eof()) {
        std::string line = T + T + "AAdd(aData,{";
        for (int i = 1; i <= fieldCount(); ++i) {
            if (i > 1) line += ",";
            // Each record becomes one line, for example AAdd(aData,{'Jan',NULL_DATE}), with the
            // values in field order.
            line += valueLiteral(fields()[i - 1], fieldGet(i));
        }
        out.SchrijfHrt(line + "})");
        ++records;
        moved = skip();
    }
    if (!moved) {
        // A source with records missing would pass for the whole table: it goes.
        out.FileClose(false);
        // Deleted only after FileClose, since `out` held the file open until then.
        FileDel(name);
        ToonMelding("W", "Bestand " + name + " is niet volledig: na " + NTrim(records) +
                             " records was het volgende record niet te lezen (" +
                             moved.description() + ").<.><.>Er is geen source kode geschreven.");
        return *this;
    }
    // The generated loop puts values back by position, which works because the checks before it
    // have fixed the number, order, names and types of the fields.
    for (const std::string& line :
         {T + T + "*", T + T + "* " + NTrim(records) + " records in array gezet", T + T + "*",
          T + T + "* Data in server zetten", T + T + "FOR dwIndexNr := 1 UPTO ALen(aData)",
          T + T + T + "SELF:WachtAppend()", T + T + T + "FOR dwVeldNr := 1 UPTO ALen(aStruct)",
          T + T + T + T + "SELF:FieldPut(dwVeldNr,aData[dwIndexNr,dwVeldNr])", T + T + T + "NEXT",
          T + T + "NEXT", T + "ENDCASE", std::string("RETURN NIL")})
        out.SchrijfHrt(line);
    out.FileClose(lShow);
    return *this;
}

}  // namespace zorv

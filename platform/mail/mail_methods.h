#pragma once
// What the mail library adds to the mail message and POP3 classes.  The
// library installs its implementation; the classes' methods forward to it, so
// the platform does not call the library directly.

#include <string>
#include <string_view>

namespace zorv {

class CEmail;
class CPop;

class MailMethods {
public:
    virtual ~MailMethods() = default;
    /// CEmail::ExportMail.
    virtual bool exportMail(const CEmail& mail, const std::string& folder) = 0;
    /// CEmail::ClassInfo.
    virtual std::string classInfo(const CEmail& mail) = 0;
    /// CEmail::GetMailHeaderInfo.
    virtual std::string headerInfo(const CEmail& mail, std::string_view header,
                                   std::string_view option) = 0;
    /// CPop::GetMailHeaderOnly.
    virtual bool headerOnly(CPop& pop, int number) = 0;
    /// CPop::GetMailClean.
    virtual bool mailClean(CPop& pop, int number) = 0;
};

/// Installs the library's methods (kept, not owned); returns the ones replaced.
/// Without them the methods give FALSE or an empty text.
MailMethods* setMailMethods(MailMethods* methods);

}  // namespace zorv

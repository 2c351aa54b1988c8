/*
 * Maps libcurl results to the library's error numbers, and those numbers to English texts. The two
 * functions share no state and can be chained: errorFromCurl picks the number, using libcurl's
 * message to split up certificate failures, and errorText gives the sentence for it. Success is 0,
 * which has no text. The numbers for an invalid operation, a wrong handle state and a running FTP
 * transfer have a text but do not come out of the mapping.
 */
#include "platform/inet/wininet_codes.h"

namespace zorv::inet {

// Each code other than CURLE_OK gives a nonzero number, since the default catches those without a
// case. The detail counts only for the two codes that search it; when it is empty they fall back
// on ERROR_INTERNET_INVALID_CA and ERROR_INTERNET_SECURITY_CHANNEL_ERROR.
int errorFromCurl(CURLcode code, const std::string& detail) {
    switch (code) {
        case CURLE_OK:
            return 0;
        case CURLE_OPERATION_TIMEDOUT:
            return ERROR_INTERNET_TIMEOUT;
        case CURLE_URL_MALFORMAT:
        case CURLE_UNSUPPORTED_PROTOCOL:
            return ERROR_INTERNET_INVALID_URL;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return ERROR_INTERNET_NAME_NOT_RESOLVED;
        case CURLE_COULDNT_CONNECT:
            return ERROR_INTERNET_CANNOT_CONNECT;
        case CURLE_LOGIN_DENIED:
            return ERROR_INTERNET_LOGIN_FAILURE;
        case CURLE_ABORTED_BY_CALLBACK:
            return ERROR_INTERNET_OPERATION_CANCELLED;
        case CURLE_USE_SSL_FAILED:
            return ERROR_INTERNET_TLS_NOT_OFFERED;
        // One libcurl code covers several certificate problems, so the message text decides. The
        // search is case-sensitive and its order matters: a text with both "name" and "expired"
        // gives the host name error, and one with none of the words counts as an unknown issuer.
        case CURLE_PEER_FAILED_VERIFICATION:
            if (detail.find("name") != std::string::npos ||
                detail.find("subject") != std::string::npos)
                return ERROR_INTERNET_SEC_CERT_CN_INVALID;
            if (detail.find("expired") != std::string::npos)
                return ERROR_INTERNET_SEC_CERT_DATE_INVALID;
            return ERROR_INTERNET_INVALID_CA;
        case CURLE_SSL_CONNECT_ERROR:
            // A failed handshake counts as a certificate problem only when the message mentions
            // one.
            if (detail.find("certificate") != std::string::npos) return ERROR_INTERNET_INVALID_CA;
            return ERROR_INTERNET_SECURITY_CHANNEL_ERROR;
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_ENGINE_NOTFOUND:
            return ERROR_INTERNET_SECURITY_CHANNEL_ERROR;
        case CURLE_PARTIAL_FILE:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
            return ERROR_INTERNET_CONNECTION_ABORTED;
        case CURLE_SEND_ERROR:
            return ERROR_INTERNET_CONNECTION_RESET;
        case CURLE_OUT_OF_MEMORY:
            return ERROR_INTERNET_OUT_OF_HANDLES;
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_FTP_WEIRD_PASV_REPLY:
        case CURLE_FTP_WEIRD_227_FORMAT:
        case CURLE_FTP_ACCEPT_FAILED:
        case CURLE_FTP_ACCEPT_TIMEOUT:
            return ERROR_FTP_DROPPED;
        // In this group the server did answer but turned the file or command down, unlike the
        // dropped connections above.
        case CURLE_REMOTE_ACCESS_DENIED:
        case CURLE_REMOTE_FILE_NOT_FOUND:
        case CURLE_QUOTE_ERROR:
        case CURLE_UPLOAD_FAILED:
        case CURLE_FTP_COULDNT_RETR_FILE:
        case CURLE_FTP_COULDNT_SET_TYPE:
        case CURLE_REMOTE_DISK_FULL:
            return ERROR_INTERNET_EXTENDED_ERROR;
        default:
            return ERROR_INTERNET_INTERNAL_ERROR;
    }
}

// The switch is on an int, so compilers do not warn about a forgotten enumerator: a new
// ErrorNumber without a case here gives an empty text.
std::string errorText(int number) {
    switch (number) {
        case ERROR_INTERNET_OUT_OF_HANDLES:
            return "No more internet handles could be made.";
        case ERROR_INTERNET_TIMEOUT:
            return "The server did not answer in time.";
        case ERROR_INTERNET_EXTENDED_ERROR:
            return "The server refused the request.";
        case ERROR_INTERNET_INTERNAL_ERROR:
            return "An internal error occurred in the internet connection.";
        case ERROR_INTERNET_INVALID_URL:
            return "The server name is not valid.";
        case ERROR_INTERNET_NAME_NOT_RESOLVED:
            return "The server name could not be resolved.";
        case ERROR_INTERNET_LOGIN_FAILURE:
            return "The login was refused by the server.";
        case ERROR_INTERNET_INVALID_OPERATION:
            return "The operation is not valid here.";
        case ERROR_INTERNET_OPERATION_CANCELLED:
            return "The operation was cancelled.";
        case ERROR_INTERNET_INCORRECT_HANDLE_STATE:
            return "There is no connection to the server.";
        case ERROR_INTERNET_CANNOT_CONNECT:
            return "No connection with the server could be made.";
        case ERROR_INTERNET_CONNECTION_ABORTED:
            return "The connection with the server was broken off.";
        case ERROR_INTERNET_CONNECTION_RESET:
            return "The connection with the server was reset.";
        case ERROR_INTERNET_SEC_CERT_DATE_INVALID:
            return "The server's certificate has expired or is not yet valid.";
        case ERROR_INTERNET_SEC_CERT_CN_INVALID:
            return "The server's certificate is not made out to this server name.";
        case ERROR_INTERNET_INVALID_CA:
            return "The server's certificate is not issued by a trusted authority.";
        case ERROR_FTP_TRANSFER_IN_PROGRESS:
            return "A file transfer is still in progress.";
        case ERROR_FTP_DROPPED:
            return "The FTP connection was dropped.";
        case ERROR_INTERNET_SECURITY_CHANNEL_ERROR:
            return "No secure connection (TLS) with the server could be made.";
        case ERROR_INTERNET_TLS_NOT_OFFERED:
            return "The server offers no secure connection (TLS); a plain connection is not "
                   "allowed.";
        default:
            return {};
    }
}

}  // namespace zorv::inet

#pragma once
// The internet status codes and error numbers that the library's callers
// know, as project constants, with the mapping of libcurl's results onto them
// and our own English texts.

#include <curl/curl.h>

#include <string>

namespace zorv::inet {

/// Status codes of a running internet call, in the order they occur.
enum StatusCode : int {
    INTERNET_STATUS_RESOLVING_NAME = 10,
    INTERNET_STATUS_NAME_RESOLVED = 11,
    INTERNET_STATUS_CONNECTING_TO_SERVER = 20,
    INTERNET_STATUS_CONNECTED_TO_SERVER = 21,
    INTERNET_STATUS_SENDING_REQUEST = 30,
    INTERNET_STATUS_REQUEST_SENT = 31,
    INTERNET_STATUS_RECEIVING_RESPONSE = 40,
    INTERNET_STATUS_RESPONSE_RECEIVED = 41,
    INTERNET_STATUS_CTL_RESPONSE_RECEIVED = 42,
    INTERNET_STATUS_PREFETCH = 43,
    INTERNET_STATUS_CLOSING_CONNECTION = 50,
    INTERNET_STATUS_CONNECTION_CLOSED = 51,
    INTERNET_STATUS_HANDLE_CREATED = 60,
    INTERNET_STATUS_HANDLE_CLOSING = 70,
    INTERNET_STATUS_REQUEST_COMPLETE = 100,
    INTERNET_STATUS_REDIRECT = 110,
};

/// Error numbers of internet calls.
enum ErrorNumber : int {
    ERROR_INTERNET_OUT_OF_HANDLES = 12001,
    ERROR_INTERNET_TIMEOUT = 12002,
    ERROR_INTERNET_EXTENDED_ERROR = 12003,
    ERROR_INTERNET_INTERNAL_ERROR = 12004,
    ERROR_INTERNET_INVALID_URL = 12005,
    ERROR_INTERNET_NAME_NOT_RESOLVED = 12007,
    ERROR_INTERNET_LOGIN_FAILURE = 12015,
    ERROR_INTERNET_INVALID_OPERATION = 12016,
    ERROR_INTERNET_OPERATION_CANCELLED = 12017,
    ERROR_INTERNET_INCORRECT_HANDLE_STATE = 12019,
    ERROR_INTERNET_CANNOT_CONNECT = 12029,
    ERROR_INTERNET_CONNECTION_ABORTED = 12030,
    ERROR_INTERNET_CONNECTION_RESET = 12031,
    ERROR_INTERNET_SEC_CERT_DATE_INVALID = 12037,
    ERROR_INTERNET_SEC_CERT_CN_INVALID = 12038,
    ERROR_INTERNET_INVALID_CA = 12045,
    ERROR_FTP_TRANSFER_IN_PROGRESS = 12110,
    ERROR_FTP_DROPPED = 12111,
    ERROR_INTERNET_SECURITY_CHANNEL_ERROR = 12157,
    /// The server offers no TLS and a plain connection is not allowed (a project number).
    ERROR_INTERNET_TLS_NOT_OFFERED = 12158,
};

/// The error number for a libcurl result; `detail` is libcurl's error text
/// (it tells an untrusted certificate from a wrong host name).
int errorFromCurl(CURLcode code, const std::string& detail = {});

/// Our English text for an error number we set; "" for any other number.
std::string errorText(int number);

}  // namespace zorv::inet

#pragma once
// A shell window that keeps a printer for the windows that print themselves.

class QPaintDevice;

namespace zorv {

class PrinterOwner {
public:
    virtual ~PrinterOwner() = default;
    /// The printer windows print on; null when there is none.
    virtual QPaintDevice* oPrinter() = 0;
};

}  // namespace zorv

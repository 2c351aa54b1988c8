#pragma once
// The switches of extracting and testing archive entries.  `Test`, `Freshen`
// and `Update` exclude each other.

namespace zorv {

class KivExtractOptions {
public:
    bool Test() const { return test_; }
    /// TRUE turns `Freshen` and `Update` off.
    bool Test(bool on);
    bool Freshen() const { return freshen_; }
    /// TRUE turns `Update` and `Test` off.
    bool Freshen(bool on);
    bool Update() const { return update_; }
    /// TRUE turns `Freshen` and `Test` off.
    bool Update(bool on);
    bool DirNames() const { return dirNames_; }
    bool DirNames(bool on) { return dirNames_ = on; }
    bool OverWrite() const { return overWrite_; }
    bool OverWrite(bool on) { return overWrite_ = on; }

private:
    bool test_ = false;
    bool freshen_ = false;
    bool update_ = false;
    bool dirNames_ = false;
    bool overWrite_ = false;
};

}  // namespace zorv

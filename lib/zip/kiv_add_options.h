#pragma once
// The switches of adding files to an archive and of writing spanned sets.
// Switches that exclude each other are never on together.

namespace zorv {

class KivAddOptions {
public:
    bool Move() const { return move_; }
    /// TRUE turns `Freshen` and `Update` off.
    bool Move(bool on);
    bool Freshen() const { return freshen_; }
    /// TRUE turns `Move` and `Update` off.
    bool Freshen(bool on);
    bool Update() const { return update_; }
    /// TRUE turns `Move` and `Freshen` off.
    bool Update(bool on);
    bool DiskSpan() const { return diskSpan_; }
    /// TRUE turns `Freshen` and `Update` off; FALSE turns `DiskSpanErase` off.
    bool DiskSpan(bool on);
    bool DiskSpanErase() const { return diskSpanErase_; }
    /// TRUE turns `DiskSpan` on.
    bool DiskSpanErase(bool on);
    bool DirNames() const { return dirNames_; }
    /// FALSE turns `SeparateDirs` off.
    bool DirNames(bool on);
    bool SeparateDirs() const { return separateDirs_; }
    /// TRUE turns `DirNames` on.
    bool SeparateDirs(bool on);
    bool RecurseDirs() const { return recurseDirs_; }
    bool RecurseDirs(bool on) { return recurseDirs_ = on; }
    bool ZipTime() const { return zipTime_; }
    bool ZipTime(bool on) { return zipTime_ = on; }
    bool ForceDos() const { return forceDos_; }
    bool ForceDos(bool on) { return forceDos_ = on; }
    bool System() const { return system_; }
    bool System(bool on) { return system_ = on; }

private:
    bool move_ = false;
    bool freshen_ = false;
    bool update_ = false;
    bool diskSpan_ = false;
    bool diskSpanErase_ = false;
    bool dirNames_ = false;
    bool separateDirs_ = false;
    bool recurseDirs_ = false;
    bool zipTime_ = false;
    bool forceDos_ = false;
    bool system_ = false;
};

}  // namespace zorv

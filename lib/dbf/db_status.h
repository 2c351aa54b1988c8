#pragma once
// One saved state of a table server: its position, index order and filter,
// to be put back after code that moves, reorders or filters it.

#include <cstdint>
#include <string>

namespace zorv {

class DbServer;

class DbStatus {
public:
    static constexpr uint32_t kBof = 4999999;
    static constexpr uint32_t kEof = 4999998;

    DbStatus() = default;
    /// Saves the server's state at once.
    explicit DbStatus(DbServer& oServer) { Init(&oServer); }

    /// Clears the saved state, then saves the server's when one is given.
    DbStatus& Init(DbServer* oServer = nullptr);
    /// Saves position, order and filter; warns when a state was still saved.
    DbStatus& SlaOp(DbServer& oServer);
    /// Puts filter, position and order back, reports each failure, and clears the state.
    DbStatus& ZetTerug(DbServer& oServer);
    /// Whether nothing is saved.
    bool IsLeeg() const { return dwRecNr == 0 && dwIndexNr == 0 && cFilterTxt.empty(); }
    /// The saved state and the server's index list, in message markup.
    std::string Tekst(const DbServer& oServer) const;

    uint32_t dwRecNr = 0;
    uint32_t dwIndexNr = 0;
    std::string cFilterTxt;
};

}  // namespace zorv

// One thread for the process that acts on the waits armed with a deadline (a statement's bound on a database
// server): the user-interface thread arms a wait before it blocks on the peer and disarms it when the peer
// answered; a wait still armed at its deadline has its action run on the watch's thread.
#pragma once

#include <chrono>
#include <functional>
#include <optional>

namespace VigiaPrazos {

using TRelogio = std::chrono::steady_clock;
// Runs at the deadline under the watch's lock, so never after Desarma returned; answers the wait's next
// deadline (a second step), or nothing when the wait has nothing more to do.
using TAcao = std::function<std::optional<TRelogio::time_point>()>;

unsigned long long Arma(TRelogio::time_point prazo, TAcao acao);
// True when the action ran (the bound was reached).
bool Desarma(unsigned long long id);

} // namespace VigiaPrazos

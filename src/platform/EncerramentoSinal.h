// The terminal ends in order when the system asks it: SIGTERM (a desktop log-out, a shutdown), SIGINT and
// SIGHUP. The handler only notes the signal; the request is served on the user-interface thread at the next
// turn of any event loop, a modal dialog's too. A second signal while the first is served, or a request not
// served within the bound, ends the process at once.
#pragma once

#include <functional>

// Installs the handlers for the process (again: the new request routine replaces the old one). pedido runs
// on the user-interface thread, once, with the signal's number. limiteMs: how long the orderly end may take
// before the process is ended at once.
void InstalaEncerramentoPorSinal(std::function<void(int sinal)> pedido, int limiteMs = 15000);
// Puts the handlers back when a library replaced them. The Firebird client does at its first attachment:
// its own handler of SIGTERM and SIGINT detaches every attachment of the process from a thread of its own,
// under the statements the orderly end still runs (they then fail with the engine's "invalid database
// handle", or meet an attachment freed under them). Nothing when the handlers were never installed.
void RetomaEncerramentoPorSinal();
// Whether a signal asked the program to end.
bool EncerramentoPedido();

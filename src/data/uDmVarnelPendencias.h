// What a stop can leave for the next start to finish: restaurant tables this till took and did not turn into
// a zelimo.
#pragma once

// Notes that this till took open table pIDMesa (status 3), from the claim until the copy committed or the
// table went back ("MesasReservadas.ini" beside the program).
void AnotaMesaReservada(int pIDMesa, bool pReservada);
// Gives back (status 0) the noted tables that no zelimo of the till database carries, and drops every note
// settled. Run at start-up and when the table list opens; a table that cannot be given back now stays
// noted for the next time.
void DevolveMesasReservadas();

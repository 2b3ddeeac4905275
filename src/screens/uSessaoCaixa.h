// The till's open cash session, loaded for the movements made while it is open.
#pragma once

class TDmVarnel;

// Loads into CdsCaixa the till's open sessions of the day the first of them was opened, so that its current
// row is that first open session whatever the calendar day (one kept open past midnight still takes the sales
// and withdrawals of the night). False when the till has no open session.
bool CarregaSessaoAberta(TDmVarnel &dm);

// Keyboard and mouse input of the whole terminal blocked while a card receipt prints (the platform blocks
// the input of every program; here the terminal's own windows stop taking it).
#pragma once

// True blocks, False releases; calls do not nest (the last one holds).
void BlockInput(bool bloqueia);
bool InputBlocked();

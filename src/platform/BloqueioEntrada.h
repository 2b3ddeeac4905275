// In place of the desktop's system-wide input blocking: while set, the application swallows the keyboard and
// mouse events of its own windows (other programs are not affected). Used while a card receipt prints.
#pragma once

// Blocks (True) or releases (False) the input of the application; idempotent.
void BlockInput(bool bloquear);
// True while the input is blocked.
bool EntradaBloqueada();

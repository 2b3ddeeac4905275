// What the units of the sales screen do alike on the data module: a field by its name, whether a dataset
// holds a record, the zelimo on the screen and its emptying.
#pragma once

#include "DB.h"
#include "uDmVarnel.h"

namespace EmiZelimoDados {

inline TField *Campo(TDataSet *ds, const char *nome) {
    return ds->FieldByName(QString::fromLatin1(nome));
}

inline bool TemRegistro(const TDataSet *ds) {
    return ds && ds->Active() && !ds->IsEmpty();
}

// The module's zelimo and its items emptied (no zelimo on the screen).
inline void EsvaziaZelimo() {
    DmVarnel->Dados_Zelimo(0, 0);
    DmVarnel->Dados_ZelimoItens(0);
}

// The ID of the current zelimo of the data module; 0 with none.
inline int IDZelimoAtual() {
    return TemRegistro(DmVarnel->CdsZelimos) ? Campo(DmVarnel->CdsZelimos, "ID")->AsInteger() : 0;
}

} // namespace EmiZelimoDados

// A cash sale as the sales screen enters it and the closing road closes it, in code: used by the closing
// figures and by the till processes of the multi-till figures and tests (tests/standin/caixa_standin).
#pragma once

#include <QString>
#include <vector>

class TDmVarnel;
class TSQLConnection;

namespace VendaBancada {

// The EAN-13 the benchmark's products carry: "789" + the product id in ten digits.
QString EAN(int idProduto);
// An open cash session of today for the till (company 1, employee and operator 1, no opening amount).
void AbreSessao(TSQLConnection &c, const QString &caixa);
// A new zelimo with one unit of each product, by id, in the order given.
void Abre(TDmVarnel *dm, const std::vector<int> &produtos);
// The open zelimo paid in cash through the closing screen and booked (TFrmEmiZelimo::BaixaVenda), the order
// document rendered into the PDF file and the slips built; printing itself left out. Raises on any failure.
void Fecha(TDmVarnel *dm, const QString &pdf);

} // namespace VendaBancada

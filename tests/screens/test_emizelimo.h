// The sales screen on a real till database with a small product and tax-burden fixture: the central data
// module created on it, the screen made and shown to its first state, the dialogs scripted.
#pragma once

#include "DmVarnelTest.h"
#include "uFrmEmiZelimo.h"

#include <memory>

// One product of the fixture.
struct TProdutoTela {
    int Id;
    const char *EAN13;
    double Preco;
    const char *Fracionado; // 'S' or 'N'
    const char *LeBalanca;  // 'S' or 'N'
};

class EmiZelimoTest : public DmVarnelTest {
protected:
    // The sales screen's cases are written against the base schema.
    QString ModeloBanco() const override { return TillDatabase::TemplatePath(); }
    void SetUp() override;
    void TearDown() override;

    void Produto(const TProdutoTela &p);
    // The till's session 7 ("001", employee and operator 1), opened today at 08:00 and not closed: the one a
    // closing books into.
    void SessaoAberta();

    // The code typed into the field and the field left: the code queued.
    void Digita(const QString &codigo);
    // The queue's first code made an item by a direct entry; the queued code is removed as the tick does.
    bool Entrada(QString &mensagem);
    // A zelimo of `quantidade` items of 5,00 (product 1) entered on the screen: the current row of
    // CdsZelimos.
    void Zelimo(int quantidade);
    // The zelimo on the screen, 0 with none.
    int IDZelimo() const;
    // Rows of ZELIMO_ITENS of the zelimo on the screen, in line order: "<idproduto>:<quantidade>".
    QStringList ItensGravados();
    // Removes the item of that line number through F6, authorised.
    void RemoveItem(int numItem);

    std::unique_ptr<TFrmEmiZelimo> Tela;
};

inline QString U(const char *utf8) {
    return QString::fromUtf8(utf8);
}

/*
 * Gives each test case two private database copies, a data module built on them and a clean set of
 * globals. SetUp saves the globals, copies and opens the databases and creates the module, with
 * virtual hooks that let a derived fixture postpone the later steps; TearDown undoes this in
 * reverse. The production code reaches the fixture's objects through global pointers, so those
 * must be set before the module is used and restored before the fixture goes. The remaining
 * helpers prepare the settings of a sale, run SQL on the main connection and recompute a record's
 * digest.
 */
#include "DmVarnelTest.h"

#include "FbServer.h"

#include "MD5.h"
#include "SysUtils.h"
#include "TillDatabase.h"
#include "uAtualizaBanco.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"
#include "uMirrors.h"

#include <QDir>
#include <QFile>
#include <tuple>

namespace {

// The values of the given globals now, and a routine that writes them back.
template <class... T> std::function<void()> Retrato(T &...globais) {
    // refs holds references and valores holds copies, so assigning one tuple to the other writes
    // through to the globals. With gIDEmpresa at 7 when saved and set to 1 by the case, the call
    // makes it 7 again. Pointers are restored as pointers; what they point at is not saved.
    return [refs = std::tuple<T &...>(globais...), valores = std::tuple<T...>(globais...)]() mutable {
        refs = valores;
    };
}

// Every global the central data module and its callers read: the connections, the company, the mode flags,
// the cash totals, the fiscal-printer data and the CONFIG mirrors.
std::function<void()> RetratoGlobais() {
    auto conexoes = Retrato(gConexaoPrincipal, gConexaoRetaguarda, gConexaoSequencia, gConexaoSequenciaSVR,
                            gConexaoServidor, DmVarnel);
    auto sessao = Retrato(gIDEmpresa, gIPServidor, gURLSuporte, gModoNFCe, gPausaTEF, gTotalEntradasCaixa,
                          gTotalSaidasCaixa, gDadosECF, gDiferencaHora);
    auto espelhos =
        Retrato(gTipoEmpresa, gIndiceTijolo, gIndiceIsopor, gIndiceOutros, gGrupoPadrao, gTipoComissao,
                gMargemLucro, gTipoCalcPerc, gZelEditarCli, gRazaoSocial, gEstoqueNegativo, gConfLancCaixa,
                gPermitirValorNegativo, gNumZelSeq, gAtualizarPreco, gControlarEstComp, gDiasAgenda,
                gModeloZelimo, gRatearDescItens, gCupomDuasVias, gTefCnpjOperadora);
    auto comissao =
        Retrato(gComissaoIntegralSeg, gComissaoIntegralTer, gComissaoIntegralQua, gComissaoIntegralQui,
                gComissaoIntegralSex, gComissaoIntegralSab, gComissaoIntegralDom);
    return [=]() mutable {
        conexoes();
        sessao();
        espelhos();
        comissao();
    };
}

// A failed ASSERT leaves only this helper, so callers must check HasFatalFailure() before they go
// on. QFile::copy does not overwrite, so an existing destination is a failure too.
void CopiaModelo(const QString &modelo, const QString &destino) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(destino).absolutePath()));
    ASSERT_TRUE(QFile::copy(modelo, destino)) << destino.toStdString();
    // The copy takes over the template's permissions; a read-only template would otherwise give a
    // database that cannot be written.
    QFile::setPermissions(destino, QFile::ReadOwner | QFile::WriteOwner);
}

void Abre(TSQLConnection &conexao, const QString &arquivo) {
    ASSERT_NO_THROW(AbreBancoCaixa(conexao, arquivo));
}

} // namespace

DmVarnelTest::DmVarnelTest() = default;
DmVarnelTest::~DmVarnelTest() = default;

QString DmVarnelTest::ModeloAtualizado() {
    return TillDatabase::UpgradedTemplatePath();
}

QString DmVarnelTest::RetaguardaPath() const {
    return Folder.Path(QStringLiteral("Dados/RETAGUARDA.FDB"));
}

QString DmVarnelTest::ServeBancoNoServidor(FbServer &servidor, const QString &nome) {
    // The last part of the scratch folder's path keeps cases apart on the shared server: nome
    // "venda" and a folder ending in "t-Ab12" give venda-t-Ab12.fdb.
    const QString arquivo =
        servidor.Folder() + QStringLiteral("/%1-%2.fdb").arg(nome, QFileInfo(Pasta.path()).fileName());
    // Closed before copying, so this connection is not changing the file while it is read. The new
    // settings below take effect at the next open.
    Conexao.Close();
    QFile::remove(arquivo);
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(QFile::copy(TillDatabasePath(), arquivo)) << arquivo.toStdString();
    QFile::setPermissions(arquivo, QFile::ReadOwner | QFile::WriteOwner);
    Conexao.Database = servidor.Database(arquivo);
    Conexao.User_Name = QStringLiteral("SYSDBA");
    Conexao.Password = FbServer::Senha();
    return arquivo;
}

void DmVarnelTest::SetUp() {
    ZelimoTest::SetUp();
    // Taken after the base SetUp and before this fixture changes a global, so TearDown returns to
    // exactly that state.
    FRestaura = RetratoGlobais();
    if (!AbreBancoNoInicio()) return;
    AbreBanco();
    if (HasFatalFailure() || !CriaModuloNoInicio()) return;
    CriaModulo();
}

void DmVarnelTest::TearDown() {
    // The module goes first, while its connections still exist, and the globals come back last, so
    // that LiberaModulo's null in DmVarnel is overwritten by the saved pointer.
    LiberaModulo();
    for (TSQLConnection *c : {&Conexao, &ConexaoRetaguarda})
        if (c->Connected()) c->Close();
    if (FRestaura) FRestaura();
    FRestaura = nullptr;
    ZelimoTest::TearDown();
}

void DmVarnelTest::AbreBanco() {
    const QString modelo = ModeloBanco();
    CopiaModelo(modelo, TillDatabasePath());
    CopiaModelo(modelo, RetaguardaPath());
    if (HasFatalFailure()) return;
    Abre(Conexao, TillDatabasePath());
    Abre(ConexaoRetaguarda, RetaguardaPath());
    if (HasFatalFailure()) return;
    // Checks that the template carries the newest upgrade block. A fixture that chooses another
    // template through ModeloBanco skips this, as its version may be older.
    if (modelo == ModeloAtualizado()) {
        ASSERT_EQ(Scalar(QStringLiteral("select max(id) from versao")).toInt(), UltimoBlocoAtualizacao());
    }
    // Reached only when both databases opened, so a failed set-up does not publish unusable
    // connections.
    gConexaoPrincipal = &Conexao;
    gConexaoRetaguarda = &ConexaoRetaguarda;
    gIDEmpresa = 1;
}

void DmVarnelTest::CriaModulo(FiscalPrinter *ecf) {
    // The old module is destroyed before the new one is built; assigning to Dm directly would have
    // both alive during construction.
    LiberaModulo();
    Dm = std::make_unique<TDmVarnel>(ecf);
    DmVarnel = Dm.get();
}

void DmVarnelTest::LiberaModulo() {
    // Cleared first, so code that runs during the module's destruction finds null instead of a
    // half-destroyed object.
    DmVarnel = nullptr;
    Dm.reset();
}

// Needs the module, since it edits the module's own dataset. Repeated calls edit the existing row.
// ConfigVenda(-1) stores a null customer, not 0, and still sets the other defaults to 1.
void DmVarnelTest::ConfigVenda(int cliente) {
    Dm->Dados_Config(1);
    TClientDataSet *c = Dm->CdsConfig;
    if (c->IsEmpty())
        c->Append();
    else
        c->Edit();
    for (const char *campo : {"VENDEDOR_PADRAO", "CLASSIFICA_PADRAO", "FORMAPAG_PADRAO"})
        c->FieldByName(QLatin1String(campo))->SetAsInteger(1);
    if (cliente < 0)
        c->FieldByName(QStringLiteral("CLIENTE_PADRAO"))->Clear();
    else
        c->FieldByName(QStringLiteral("CLIENTE_PADRAO"))->SetAsInteger(cliente);
    c->FieldByName(QStringLiteral("TIPODOC_PADRAO"))->SetAsInteger(0);
    ASSERT_TRUE(GravaTransacao(c)) << Dialogs.Texts().join(QLatin1Char('|')).toStdString();
}

// Writes through Dm, so CriaModulo must have run. The plain globals set here are among those
// RetratoGlobais saves.
void DmVarnelTest::AjustesVenda() {
    gNumZelSeq = QStringLiteral("S");
    gEstoqueNegativo = QStringLiteral("S");
    gPermitirValorNegativo = QStringLiteral("S");
    Dm->sZelIncObs = QStringLiteral("F");
    Dm->PAFECF->gCaixa = QStringLiteral("001");
    Dm->PAFECF->gDecimais = 2;
    gModoNFCe = 1;
}

void DmVarnelTest::FormaAVista() {
    // Without a MATCHING clause Firebird matches on the primary key, so a second call updates the
    // row instead of failing. Id 1 is the payment form ConfigVenda makes the default.
    Exec(QStringLiteral("update or insert into forma_pagto (id, descricao, tipo_pagto, tipo_documento, "
                        "gerar_conta, movimeno_caixa, ativo, forma_pagto, quant_pagtos) values (1, "
                        "'A VISTA', 0, 0, 'N', 'S', 'T', 'A VISTA', 1)"));
}

void DmVarnelTest::Exec(const QString &sql, const QVariantList &valores) {
    if (valores.isEmpty()) {
        Conexao.ExecuteDirect(sql);
        return;
    }
    TSQLQuery q;
    q.SQLConnection = &Conexao;
    q.SQL().SetText(sql);
    // Parameters are bound by name from the list position: with {7, "x"}, :p0 gets 7 and :p1 gets
    // "x".
    for (int i = 0; i < valores.size(); ++i)
        q.ParamByName(QStringLiteral("p%1").arg(i))->SetValue(valores[i]);
    q.ExecSQL();
}

QVariant DmVarnelTest::Scalar(const QString &sql) {
    return Escalar(Conexao, sql);
}

// Values are joined in field order with no separator, so reordering the dataset's fields changes
// the digest. A string "AB", a null integer and an integer 12 give the text "AB012": null numbers
// count as 0, null strings as nothing.
QString DmVarnelTest::DigestoEsperado(TDataSet *ds) {
    QString texto;
    for (int i = 0; i < ds->FieldCount(); ++i) {
        const TField *f = ds->Fields(i);
        // This field stores the digest itself, so including it would make the result depend on its
        // own earlier value.
        if (f->FieldName().toUpper() == QLatin1String("MD5REGISTRO")) continue;
        switch (f->DataType()) {
        case ftString:
            texto += f->IsNull() ? QString() : f->Value().toString();
            break;
        case ftInteger:
            texto += QString::number(f->IsNull() ? 0 : f->Value().toInt());
            break;
        case ftFloat:
        case ftCurrency:
            texto += FloatToStr(f->IsNull() ? 0.0 : f->Value().toDouble());
            break;
        case ftDate:
        case ftTime:
        case ftDateTime:
            // A null date is formatted as the zero date-time rather than skipped, so it still adds
            // whatever text DateTimeToStr gives for 0.0.
            texto += DateTimeToStr(f->IsNull() ? 0.0 : f->AsDateTime());
            break;
        default:
            break; // memo, time stamp, small and large integers, single: not in the digest
        }
    }
    return MD5TextoHex(MD5Texto(texto));
}

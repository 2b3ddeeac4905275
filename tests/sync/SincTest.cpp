#include "SincTest.h"

#include "DBClient.h"
#include "Paths.h"
#include "TillDatabase.h"
#include "uFuncoesPAFECF.h"
#include "uLibrary.h"
#include "Win1252.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>

void SincTest::SetUp() {
    ZelimoTest::SetUp();
    // The pushes compare the program's date with the databases' own (CURRENT_DATE): both are today.
    Clock.Set(QDateTimeToDateTime(QDateTime::currentDateTime()));
    ASSERT_TRUE(Pg.Create());
    ASSERT_TRUE(Pg.CreateRole(QString::fromLatin1(GetParam())));
    // The back office hands the table whose triggers the full push switches to the tills' role.
    ASSERT_TRUE(Pg.GiveTable(QStringLiteral("item_venda")));
    FDono = Pg.Open(QStringLiteral("sinc_dono_") + Pg.DatabaseName());

    ASSERT_NO_FATAL_FAILURE(AbreCaixa(Caixa, Pasta.filePath(QStringLiteral("DADOS.FDB"))));

    Pg.ConfigureConnection(Servidor, true);

    gConexaoPrincipal = &Caixa;
    gConexaoServidor = &Servidor;
    gIDEmpresa = 1;
    Dm = std::make_unique<TDmVarnel>();
    DmVarnel = Dm.get();
    Dm->PAFECF->gCaixa = QStringLiteral("001");
}

void SincTest::AbreCaixa(TSQLConnection &c, const QString &arquivo) {
    ASSERT_TRUE(CopiaModeloCaixa(arquivo));
    ASSERT_NO_THROW(AbreBancoCaixa(c, arquivo));
}

void SincTest::NoSegundoCaixa(const std::function<void()> &corpo) {
    const int cliente = FDm2 ? 0 : Scalar(QStringLiteral("SELECT CLIENTE_PADRAO FROM CONFIG")).toInt();
    std::unique_ptr<TDmVarnel> primeiro = std::move(Dm);
    gConexaoPrincipal = &FCaixa2;
    FLocal = &FCaixa2;
    FNumeroCaixa = QStringLiteral("002");
    if (!FDm2) {
        AbreCaixa(FCaixa2, Pasta.filePath(QStringLiteral("DADOS2.FDB")));
        FDm2 = std::make_unique<TDmVarnel>();
        FDm2->PAFECF->gCaixa = FNumeroCaixa;
        Dm = std::move(FDm2);
        DmVarnel = Dm.get();
        if (cliente != 0) ClientePadrao(cliente);
    } else {
        Dm = std::move(FDm2);
        DmVarnel = Dm.get();
    }
    if (!HasFatalFailure()) corpo();
    FDm2 = std::move(Dm);
    Dm = std::move(primeiro);
    DmVarnel = Dm.get();
    gConexaoPrincipal = &Caixa;
    FLocal = &Caixa;
    FNumeroCaixa = QStringLiteral("001");
}

void SincTest::TearDown() {
    DmVarnel = nullptr;
    FDm2.reset();
    FCaixa2.Close();
    Dm.reset();
    gConexaoPrincipal = nullptr;
    gConexaoServidor = nullptr;
    Servidor.Close();
    Caixa.Close();
    ZelimoTest::TearDown();
}

void SincTest::Exec(const QString &sql) {
    FLocal->ExecuteDirect(sql);
}

QVariant SincTest::Scalar(const QString &sql) {
    TSQLQuery q;
    q.SQLConnection = FLocal;
    q.SetParamCheck(false);
    q.SQL().Add(sql);
    q.Open();
    if (q.IsEmpty() || q.FieldCount() == 0) return {};
    return q.Fields(0)->Value();
}

void SincTest::ExecServidor(const QString &sql) {
    QSqlQuery q(FDono);
    if (!q.exec(sql)) ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
}

QVariant SincTest::ScalarServidor(const QString &sql) {
    QSqlQuery q(FDono);
    if (!q.exec(sql)) {
        ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return {};
    }
    return q.next() ? q.value(0) : QVariant();
}

int SincTest::Conta(const QString &tabela, const QString &condicao) {
    return ScalarServidor(QStringLiteral("select count(*) from ") + tabela +
                          (condicao.isEmpty() ? QString() : QStringLiteral(" where ") + condicao))
        .toInt();
}

void SincTest::Sessao(int id, const QString &data, bool fechada) {
    Exec(
        QStringLiteral(
            "insert into caixa (id, data_abertura, hora_abertura, valor_abertura, idfunc, fechado, "
            "idempresa, caixa, idoperador, data_fechamento) values (%1, '%2 08:00:00', "
            "'1899-12-30 08:00:00', 100, 7, '%3', 1, '%5', 1, %4)")
            .arg(id)
            .arg(data, fechada ? QStringLiteral("S") : QStringLiteral("N"),
                 fechada ? QStringLiteral("'") + data + QStringLiteral(" 20:00:00'") : QStringLiteral("null"),
                 FNumeroCaixa));
}

void SincTest::Movimento(int id, int idCaixa, const QString &historico, const QString &dc,
                         const QString &valor) {
    Exec(
        QStringLiteral("insert into caixa_mov (id, id_caixa, data_mov, historico, origem, dc, valor, idfunc) "
                       "values (%1, %2, current_timestamp, '%3', 'SERVICO', '%4', %5, 7)")
            .arg(id)
            .arg(idCaixa)
            .arg(historico, dc, valor));
}

void SincTest::Produto(int id, bool noServidor) {
    Exec(QStringLiteral("insert into produtos (id, descricao, ativo, edita_desc_zel, bens_consumo, "
                        "prod_componente, aliquota_pis, aliquota_cofins) values (%1, 'PRODUTO %1', 'T', 'F', "
                        "'N', 'N', 1.65, 7.6)")
             .arg(id));
    if (noServidor)
        ExecServidor(QStringLiteral("insert into produto (contador, nome, cod_cst, cod_natureza_pis_cofins, "
                                    "codigo_ncm, cod_cfop) values (%1, 'PRODUTO %1', '000', ' 101 ', "
                                    "'21069090 ', 1)")
                         .arg(id));
}

void SincTest::Zelimo(int id, const QString &data, const QString &valor, const QString &extra) {
    const QString colunas =
        QStringLiteral("id, zelimo_num, idcliente, id_vendedor, id_classificacao, idempresa, "
                       "data_zelimo, hora_zelimo, valor, valor_total, valor_troco, confirmada, "
                       "cancelado, caixa, coo, numero_doc, chave_nfe, protocolo_nfe, numserieecf, id_caixa");
    // Booked as the closing books it: into this till's session of its day (the open one first), 0 when
    // there is none.
    const QString valores =
        QStringLiteral("%1, '%2', 1, 3, 1, 1, '%3 00:00:00', '1899-12-30 10:15:30', %4, %4, 0, 'S', "
                       "'N', '%6', %1, '%5', 'NFe3525', '', '', coalesce((select first 1 c.id from caixa c "
                       "where c.caixa = '%6' and cast(c.data_abertura as date) = '%3' order by "
                       "iif(c.fechado = 'N', 0, 1), c.id), 0)")
            .arg(id)
            .arg(id, 10, 10, QLatin1Char('0'))
            .arg(data, valor)
            .arg(id)
            .arg(FNumeroCaixa);
    Exec(QStringLiteral("insert into zelimo (") + colunas + QStringLiteral(") values (") + valores +
         QStringLiteral(")"));
    if (!extra.isEmpty())
        Exec(QStringLiteral("update zelimo set ") + extra + QStringLiteral(" where id = %1").arg(id));
}

void SincTest::Item(int id, int idZelimo, int produto, const QString &quantidade, const QString &valor,
                    const QString &extra) {
    const QString colunas =
        QStringLiteral("id, idzelimo, idproduto, descricao, quantidade, valor, valor_total, "
                       "cancelado, num_item, ean13, cst, cfop, aliq_icms, sincronizado");
    const QString valores =
        QStringLiteral("%1, %2, %3, 'ITEM', %4, %5, %4 * %5, 'N', %1, ' 789 ', '060', '5405', "
                       "13.2, 'N'")
            .arg(id)
            .arg(idZelimo)
            .arg(produto)
            .arg(quantidade, valor);
    Exec(QStringLiteral("insert into zelimo_itens (") + colunas + QStringLiteral(") values (") + valores +
         QStringLiteral(")"));
    if (!extra.isEmpty())
        Exec(QStringLiteral("update zelimo_itens set ") + extra + QStringLiteral(" where id = %1").arg(id));
}

void SincTest::Pagamento(int id, int idZelimo, int tipo, const QString &valor, const QString &extra) {
    const QString colunas = QStringLiteral("id, idzelimo, valor, troco, tipo_documento, descricao, vincular");
    const QString valores =
        QStringLiteral("%1, %2, %3, 0, %4, 'PAGAMENTO', 'N'").arg(id).arg(idZelimo).arg(valor).arg(tipo);
    Exec(QStringLiteral("insert into zelimo_formapag (") + colunas + QStringLiteral(") values (") + valores +
         QStringLiteral(")"));
    if (!extra.isEmpty())
        Exec(QStringLiteral("update zelimo_formapag set ") + extra +
             QStringLiteral(" where id = %1").arg(id));
}

void SincTest::VendaSimples(int id, const QString &data, int tipoPagamento) {
    Zelimo(id, data, QStringLiteral("25.5"));
    Item(id * 10 + 1, id, 501, QStringLiteral("2"), QStringLiteral("10.25"));
    Item(id * 10 + 2, id, 502, QStringLiteral("1"), QStringLiteral("5"));
    Pagamento(id * 10, id, tipoPagamento, QStringLiteral("25.5"));
}

void SincTest::ClientePadrao(int cliente) {
    ASSERT_FALSE(Dm->Dados_Config(1));
    Dm->CdsConfig->Append();
    Dm->CdsConfig->FieldByName(QStringLiteral("ID_EMPRESA"))->SetAsInteger(1);
    Dm->CdsConfig->FieldByName(QStringLiteral("CLIENTE_PADRAO"))->SetAsInteger(cliente);
    ASSERT_TRUE(GravaTransacao(Dm->CdsConfig));
}

void SincTest::DerrubaServidor() {
    // A port that was just free and is closed again: the connection is refused at once.
    QTcpServer livre;
    ASSERT_TRUE(livre.listen(QHostAddress::LocalHost, 0));
    const int porta = livre.serverPort();
    livre.close();
    Servidor.Close();
    Servidor.Port = porta;
}

QString LogErroDoDia(const QString &arquivo) {
    QFile f(NativePath(QStringLiteral("C:\\nfce\\exec\\log\\") + DataParaNomeArquivo() + QLatin1Char('\\') +
                       arquivo + QStringLiteral(".log")));
    return f.open(QIODevice::ReadOnly) ? FromAnsi(f.readAll()) : QString();
}

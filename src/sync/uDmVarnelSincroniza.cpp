// The pull of master data from the integration server: the run's frame and its first steps (customers,
// employees with their users, card brands). The product and promotion steps are in
// uDmVarnelSincronizaProdutos.cpp.
#include "uDmVarnel.h"

#include "DBClient.h"
#include "ProtectedStorage.h"
#include "uDmConexao.h"
#include "uLibrary.h"
#include "uSincServidor.h"

using namespace Sincroniza;

namespace {

// The run's end, also on a failure: the wait dialog closes.
class TFimSincronizacao {
public:
    TFimSincronizacao() = default;
    ~TFimSincronizacao() { MostraAguarde(nullptr, false, QString()); }
    TFimSincronizacao(const TFimSincronizacao &) = delete;
    TFimSincronizacao &operator=(const TFimSincronizacao &) = delete;
};

// A pull: connected again with the [SERVIDOR] settings as the file holds them now, with the runs' bounded
// waits, behind the wait dialog; a server lost on the way is told as one out of reach, in the terminal's
// words.
template <class F> void Puxa(F &&passos) {
    TDmVarnel::TSincronizacao s;
    TReusoComandos reuso;
    try {
        s.Servidor = ConectaServidor();
        s.Caixa = gConexaoPrincipal;
        TFimSincronizacao fim;
        MostraAguarde(nullptr, true, QStringLiteral("Integrando dados dos caixa com o servidor!"));
        passos(s);
    } catch (const std::exception &e) {
        RelancaFalhaServidor(e);
    }
}

} // namespace

void TDmVarnel::SincronizaDadosCaixa(bool Clientes, bool Produtos) {
    if (CdsZelimos && CdsZelimos->IsEditing()) return;
    Puxa([&](TSincronizacao &s) {
        SincronizaClientes(s, Clientes);
        SincronizaFuncionarios(s);
        SincronizaBandeiras(s);
        SincronizaProdutos(s, Produtos);
        SincronizaPromocoes(s);
        SincronizaProdutosPromocao(s);
        SincronizaPromocoesScantech(s);
    });
}

void TDmVarnel::SincronizaTabelaPreco() {
    if (CdsZelimos && CdsZelimos->IsEditing()) return;
    Puxa([&](TSincronizacao &s) {
        SincronizaClientes(s, false);
        SincronizaProdutos(s, false);
        SincronizaPromocoes(s);
        SincronizaProdutosPromocao(s);
    });
}

// ---- Customers -----------------------------------------------------------------------------------------

void TDmVarnel::SincronizaClientes(TSincronizacao &s, bool Clientes) {
    MostraAguarde(nullptr, true, QStringLiteral("Integrando clientes entre o servidor no caixa!"));
    QString sql = QStringLiteral("select * from cliente where inativo = false ");
    if (!Clientes) sql += QStringLiteral("and data_alterado = current_date ");
    const auto q = LeServidor(s, sql);
    const QString contatoIU = QStringLiteral("execute procedure contato_iu (") +
                              QStringList(30, QStringLiteral("?")).join(QStringLiteral(", ")) +
                              QLatin1Char(')');
    for (q->First(); !q->Eof(); q->Next()) {
        // A company's registration is its state registration, a person's (or nobody's) the identity card.
        const QString documento = SomenteNumeros(Texto(*q, "cpf_cnpj"));
        const QString registro = (documento.length() > 11 ? Texto(*q, "ie") : Texto(*q, "rg")).left(20);
        const int codigo = Inteiro(*q, "cod_cliente");
        if (codigo <= 0) continue;
        const QString nome = Texto(*q, "nome").left(50);
        const QVector<QVariant> valores{
            codigo,
            nome,
            Texto(*q, "rua_res").left(30),
            Texto(*q, "numero_res"),
            Texto(*q, "bairro_res").left(20),
            Texto(*q, "cidade_res").left(20),
            Texto(*q, "cep_res"),
            Texto(*q, "tel_res").left(12),
            Texto(*q, "tel_com").left(12),
            Texto(*q, "tel_celular").left(12),
            Texto(documento),
            Texto(registro),
            Texto(*q, "entrega_rua").left(30),
            Texto(*q, "entrega_numero"),
            Texto(*q, "entrega_bairro").left(20),
            Texto(*q, "entrega_cidade").left(20),
            Texto(*q, "entrega_cep"),
            Data(*q, "data"),
            Data(*q, "data_nascimento"),
            Numero(*q, "limite_credito"),
            nome,
            QStringLiteral("A"),
            QStringLiteral("T"),
            Texto(*q, "observacao"),
            Texto(*q, "comp_res"),
            Texto(*q, "entrega_complemento"),
            Texto(*q, "estado_res"),
            Texto(*q, "entrega_uf"),
            Texto(*q, "email"),
            Texto(*q, "cod_municipio_res"),
        };
        GravaNoCaixa(s.Caixa, contatoIU, valores,
                     QStringLiteral("o cliente %1 (%2)").arg(QString::number(codigo), Trim(nome)));
        Executa(s.Servidor, QStringLiteral("update cliente set sincronizado = 'S' where cod_cliente = ?"),
                TPosicionais{codigo});
        Respira(s);
    }
}

// ---- Employees and their users -------------------------------------------------------------------------

void TDmVarnel::SincronizaFuncionarios(TSincronizacao &s) {
    MostraAguarde(nullptr, true, QStringLiteral("Integrando funcionarios entre o servidor no caixa!"));
    const auto q = LeServidor(s, QStringLiteral("select * from funcionario"));
    for (q->First(); !q->Eof(); q->Next()) {
        const int codigo = Inteiro(*q, "cod_funcionario");
        const QString nome = Texto(*q, "nome");
        const int tipo = Inteiro(*q, "cod_tipo_funcionario") == 2 ? 1 : 3;
        // The till keeps the password as its own salted hash, never the server's text.
        const QString senha = Trim(Texto(*q, "senha")).left(20);
        {
            // The employee and his user are replaced together: a failure leaves the old pair.
            TTransacao transacao(s.Caixa);
            Executa(s.Caixa, QStringLiteral("DELETE FROM USUARIOS WHERE ID = ?"), TPosicionais{codigo});
            Executa(s.Caixa, QStringLiteral("DELETE FROM FUNCIONARIO WHERE FUNCIONARIO.ID = ?"),
                    TPosicionais{codigo});
            Executa(s.Caixa,
                    QStringLiteral("INSERT INTO FUNCIONARIO (  ID,  NOME,  ATIVO) VALUES (?, ?, 'T')"),
                    TPosicionais{codigo, nome.left(50)});
            Executa(
                s.Caixa,
                QStringLiteral("INSERT INTO USUARIOS (  ID,  USUARIO,  NOME_USUARIO,  TIPO_USUARIO,  SENHA,  "
                               "ATIVO,  ID_FUNCIONARIO) VALUES (? , ? , ? , ? , ? , 'T' , ?)"),
                TPosicionais{codigo, Texto(Trim(Texto(*q, "login")).left(20)), nome.left(30), tipo,
                             Texto(senha.isEmpty() ? QString() : HashSenha(senha)), codigo});
            transacao.Confirma();
        }
        Executa(s.Servidor,
                QStringLiteral("UPDATE FUNCIONARIO SET SINCRONIZADO = 'S' WHERE COD_FUNCIONARIO = ?"),
                TPosicionais{codigo});
        Respira(s);
    }
}

// ---- Card brands ---------------------------------------------------------------------------------------

void TDmVarnel::SincronizaBandeiras(TSincronizacao &s) {
    MostraAguarde(nullptr, true, QStringLiteral("Integrando bandeiras de cartão entre o servidor no caixa!"));
    const auto q = LeServidor(s, QStringLiteral("select * from cartao"));
    for (q->First(); !q->Eof(); q->Next()) {
        const int codigo = Inteiro(*q, "cod_cartao");
        TTransacao transacao(s.Caixa);
        Executa(s.Caixa, QStringLiteral("delete from bandeiras_tef b where b.codigo = ?"),
                TPosicionais{codigo});
        Executa(
            s.Caixa,
            QStringLiteral("  insert into bandeiras_tef (     codigo,     administradora,     descricao,     "
                           "debito_credito)   values (     ?,     ?,     ?,     ?) "),
            TPosicionais{codigo, QStringLiteral(""), Texto(*q, "descricao").left(30),
                         Texto(*q, "debito_credito")});
        transacao.Confirma();
        Respira(s);
    }
}

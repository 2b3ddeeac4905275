// The company and its CONFIG row: defaults, the empty switches filled, the sealed credentials and the
// mirrors.
#include "DmVarnelTest.h"
#include "ProtectedStorage.h"
#include "uLibrary.h"
#include "uMirrors.h"

namespace {

// Switch columns that a save turns from empty into 'F'. The names are pasted into a select on
// CONFIG, so each must be a real column of that table, and a switch missing from this list is
// simply not checked. Switches whose empty value becomes 'N' are tested apart from these.
const char *const kSwitchesF[] = {"COMISSAO_INTEGRAL_SEG",
                                  "COMISSAO_INTEGRAL_TER",
                                  "COMISSAO_INTEGRAL_QUA",
                                  "COMISSAO_INTEGRAL_QUI",
                                  "COMISSAO_INTEGRAL_SEX",
                                  "COMISSAO_INTEGRAL_SAB",
                                  "COMISSAO_INTEGRAL_DOM",
                                  "ZEL_INC_OBSERVACAO",
                                  "ZEL_TRAZ_NOTA_PENDENTE",
                                  "ZEL_SEQ_SEGUNDA_VIA",
                                  "ZEL_SENHA_CANCELA_ITEM",
                                  "ZEL_SENHA_SANGRIA",
                                  "ZEL_SENHA_SUPRIMENTO",
                                  "ZEL_SANGRIA_1_VIA",
                                  "ZEL_VENDEDO_NOVA_VENDA",
                                  "ZEL_SENHA_SANGRIA_SUPRIMENTO",
                                  "ZEL_UMA_VIA_SANGRIA_SUPRIMENTO",
                                  "ZEL_ZERA_PIS_COFINS_SIMPLES",
                                  "ZEL_LIBERA_ENVIO_CONTIGENCIA",
                                  "ZEL_SENHA_GERENTE_MULTIPLICADO",
                                  "ZEL_CPF_NOVA_VENDA",
                                  "GERA_SEQUENCIA_PROPRIA",
                                  "SEQUENCIA_INTELIGENTE"};

} // namespace

// The CONFIG tests start from a fresh company without a CONFIG row, append one, and save it with
// GravaTransacao. They then look either at the table through Scalar, or at the mirrors that
// CarregaDadosEmpresa copies from the loaded row. After a change made by direct SQL, Dados_Config
// has to run before CarregaDadosEmpresa, or the dataset would still hold the old row.
class ConfigTest : public DmVarnelTest {
protected:
    // A company saved through its dataset, left current with its (empty) CONFIG loaded.
    int NovaEmpresa() {
        Dm->Dados_Empresa(0);
        Dm->CdsEmpresa->Append();
        Dm->CdsEmpresa->FieldByName(QStringLiteral("RAZAO_SOCIAL"))
            ->SetAsString(QStringLiteral("ZELIMO & FILHOS LTDA"));
        // The ID is given before the save, so it can be kept here and used to load the same
        // company again afterwards.
        const int id = Dm->CdsEmpresa->FieldByName(QStringLiteral("ID"))->AsInteger();
        // EXPECT is used because the ASSERT macros return without a value, which a function
        // returning int does not allow.
        EXPECT_TRUE(GravaTransacao(Dm->CdsEmpresa)) << Dialogs.Texts().join(QLatin1Char('|')).toStdString();
        // Loading the saved company makes it current, and its after-scroll opens the CONFIG
        // dataset that the tests append to.
        EXPECT_TRUE(Dm->Dados_Empresa(id));
        return id;
    }
};

TEST_F(ConfigTest, ANewCompanyBecomesTheSessionsAndItsConfigGetsTheDefaults) {
    const int empresa = NovaEmpresa();
    EXPECT_EQ(gIDEmpresa, empresa);
    EXPECT_EQ(Dm->CdsEmpresa->FieldByName(QStringLiteral("CRT"))->AsInteger(), 0);
    EXPECT_TRUE(Dm->CdsConfig->Active()); // the company's after-scroll loaded its CONFIG row
    EXPECT_TRUE(Dm->CdsConfig->IsEmpty());
    Dm->CdsConfig->Append();
    TClientDataSet *c = Dm->CdsConfig;
    // These values are read before the save, so they come from the new row itself and not from the
    // filling of empty switches done on post. ID_EMPRESA is among them: it ties the row to the
    // current company without the caller setting it.
    EXPECT_EQ(c->FieldByName(QStringLiteral("ID_EMPRESA"))->AsInteger(), empresa);
    EXPECT_EQ(c->FieldByName(QStringLiteral("TIPO_CALC_PERC"))->AsInteger(), 1);
    EXPECT_EQ(c->FieldByName(QStringLiteral("ZEL_EDITAR_CLI"))->AsString(), QStringLiteral("S"));
    EXPECT_EQ(c->FieldByName(QStringLiteral("ATUALIZAR_PRECO"))->AsString(), QStringLiteral("S"));
    EXPECT_EQ(c->FieldByName(QStringLiteral("COMISSAO_INTEGRAL_DOM"))->AsString(), QStringLiteral("F"));
    ASSERT_TRUE(GravaTransacao(c)) << Dialogs.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(
        Scalar(QStringLiteral("select count(*) from config where id_empresa = %1").arg(empresa)).toInt(), 1);
}

TEST_F(ConfigTest, EmptySwitchesGetTheirDefaultsAndASwitchHoldingTKeepsIt) {
    const int empresa = NovaEmpresa();
    Dm->CdsConfig->Append();
    TClientDataSet *c = Dm->CdsConfig;
    // Append has already put defaults into the row, so they are cleared again to let really empty
    // fields reach the save. ID_EMPRESA stays, because without it the row would belong to no
    // company and the selects below would not find it.
    for (int i = 0; i < c->FieldCount(); ++i)
        if (c->Fields(i)->FieldName() != QLatin1String("ID_EMPRESA")) c->Fields(i)->Clear();
    // Set after the clearing, this one switch shows that the save fills only what is empty and
    // does not overwrite a value with 'F'.
    c->FieldByName(QStringLiteral("ZEL_SEQ_SEGUNDA_VIA"))->SetAsString(QStringLiteral("T"));
    ASSERT_TRUE(GravaTransacao(c)) << Dialogs.Texts().join(QLatin1Char('|')).toStdString();
    const QString linha = QStringLiteral(" from config where id_empresa = %1").arg(empresa);
    for (const char *campo : kSwitchesF) {
        const QString esperado = QLatin1String(campo) == QLatin1String("ZEL_SEQ_SEGUNDA_VIA")
                                     ? QStringLiteral("T")
                                     : QStringLiteral("F");
        EXPECT_EQ(Scalar(QStringLiteral("select ") + QLatin1String(campo) + linha).toString(), esperado)
            << campo;
    }
    // These switches fall back to 'N' instead of 'F'. The fallback can differ from the default of
    // a new row: ZEL_EDITAR_CLI starts as 'S' on Append, but becomes 'N' when it is saved empty.
    for (const char *campo : {"CADASTRAR_CHEQUES", "CONTROLAR_ESTCOMP", "ZEL_EDITAR_CLI"})
        EXPECT_EQ(Scalar(QStringLiteral("select ") + QLatin1String(campo) + linha).toString(),
                  QStringLiteral("N"))
            << campo;
    EXPECT_EQ(Scalar(QStringLiteral("select NFE_VERSAODF") + linha).toInt(), 0);
}

TEST_F(ConfigTest, CredentialsAreStoredSealedAndCopiedInClear) {
    const int empresa = NovaEmpresa();
    Dm->CdsConfig->Append();
    // Every clear text is different, so a credential that ended up in the wrong column or mirror
    // would be noticed.
    const std::pair<const char *, const char *> credenciais[] = {
        {"NFE_SENHA_CERTF", "certificado#1"}, {"NFE_WS_SENHA", "ws-senha"},
        {"NFE_EMAIL_SENHA", "smtp-senha"},    {"SCA_SENHA", "sca-senha"},
        {"FTP_PASSWORD", "ftp-senha"},        {"TOKENPIX", "token-pix"},
        {"SECRETPIX", "segredo-pix"},         {"NFE_TOKEN", "csc-0001"}};
    for (const auto &[campo, valor] : credenciais)
        Dm->CdsConfig->FieldByName(QLatin1String(campo))->SetAsString(QLatin1String(valor));
    ASSERT_TRUE(GravaTransacao(Dm->CdsConfig)) << Dialogs.Texts().join(QLatin1Char('|')).toStdString();
    const QString linha = QStringLiteral(" from config where id_empresa = %1").arg(empresa);
    for (const auto &[campo, valor] : credenciais) {
        // The column is read straight from the table, past the dataset, to see what was really
        // stored.
        const QString guardado = Scalar(QStringLiteral("select ") + QLatin1String(campo) + linha).toString();
        EXPECT_TRUE(EhProtegido(guardado)) << campo;
        EXPECT_FALSE(guardado.contains(QLatin1String(valor))) << campo;
        // A sealed value is bound to its table and column, so opening it takes the same binding
        // that was used to seal it. For FTP_PASSWORD that is CONFIG plus FTP_PASSWORD, and another
        // column's binding does not open it.
        EXPECT_EQ(Desprotege(guardado, VinculoColuna(QStringLiteral("CONFIG"), QLatin1String(campo))),
                  QLatin1String(valor))
            << campo;
        EXPECT_EQ(Dm->CredencialConfig(QLatin1String(campo)), QLatin1String(valor)) << campo;
    }
    // A second save does not seal twice; the mirrors get the clear texts.
    Dm->CdsConfig->Edit();
    // Only the host changes, yet the whole row goes through the save again with its credentials
    // already sealed. If they were sealed a second time, opening them once would give sealed text
    // instead of 'ws-senha'.
    Dm->CdsConfig->FieldByName(QStringLiteral("NFE_WS_HOST"))->SetAsString(QStringLiteral("ws.example"));
    ASSERT_TRUE(GravaTransacao(Dm->CdsConfig));
    EXPECT_EQ(Dm->CredencialConfig(QStringLiteral("NFE_WS_SENHA")), QStringLiteral("ws-senha"));
    Dm->CarregaDadosEmpresa();
    EXPECT_EQ(Dm->sSenha, QStringLiteral("certificado#1"));
    EXPECT_EQ(Dm->sSenhaWS, QStringLiteral("ws-senha"));
    EXPECT_EQ(Dm->sSMTPPass, QStringLiteral("smtp-senha"));
    EXPECT_EQ(Dm->sSCASenha, QStringLiteral("sca-senha"));
    EXPECT_EQ(Dm->sToken, QStringLiteral("csc-0001"));
}

TEST_F(ConfigTest, ClearCredentialsOfEarlierVersionsStillRead) {
    const int empresa = NovaEmpresa();
    Dm->CdsConfig->Append();
    ASSERT_TRUE(GravaTransacao(Dm->CdsConfig));
    // Direct SQL goes around the sealing done on save, so the two columns really hold clear text.
    Exec(
        QStringLiteral("update config set nfe_ws_senha = 'antiga', sca_senha = 'velha' where id_empresa = %1")
            .arg(empresa));
    // The update happened behind the dataset, which shows the new values only after this reload.
    ASSERT_TRUE(Dm->Dados_Config(empresa));
    Dm->CarregaDadosEmpresa();
    EXPECT_EQ(Dm->sSenhaWS, QStringLiteral("antiga"));
    EXPECT_EQ(Dm->sSCASenha, QStringLiteral("velha"));
    // A value without the sealed form is returned as it stands, so both the mirrors and
    // CredencialConfig keep working with such a row.
    EXPECT_EQ(Dm->CredencialConfig(QStringLiteral("NFE_WS_SENHA")), QStringLiteral("antiga"));
}

TEST_F(ConfigTest, MirrorsTakeTheKindsAndRulesOfTheirColumns) {
    const int empresa = NovaEmpresa();
    Dm->CdsConfig->Append();
    // The list mixes integers, fractions and text, so that each mirror is checked for its kind as
    // well as its value. TIPO_CALC_PERC is 0 on purpose: a new row starts with 1, so reading 0
    // back proves that the column was copied and not the default.
    const std::pair<const char *, QVariant> valores[] = {
        {"TIPO_EMPRESA", 2},
        {"INDICE_TIJOLO", 1.25},
        {"MARGEM_LUCRO", 30.5},
        {"TIPO_CALC_PERC", 0},
        {"ZEL_EDITAR_CLI", QStringLiteral("S")},
        {"ESTOQUE_NEGATICO", QStringLiteral("N")},
        {"NUMZEL_SEQ", QStringLiteral("S")},
        {"DIAS_AGENDA", 7},
        {"TIPO_IMPRESSAO", 2},
        {"IMPRESSORA_PADRAO", QStringLiteral("LOCAL:Balcao")},
        {"SINC_ONLINE", QStringLiteral("S")},
        {"TELA_TOUCH", QStringLiteral("N")},
        {"NFE_SALVAR_ARQ", QStringLiteral("S")},
        {"NFE_WS_AMBIENTE", 1},
        {"SCA_COD_EMP", 42},
        {"SCA_INTERVALO", 15},
        {"USAR_PIX_ONLINE", QStringLiteral("S")},
        {"COMISSAO_INTEGRAL_SEG", QStringLiteral("F")},
        {"COMISSAO_INTEGRAL_TER", QStringLiteral("N")},
        {"COMISSAO_INTEGRAL_QUA", QStringLiteral("T")},
    };
    for (const auto &[campo, valor] : valores)
        Dm->CdsConfig->FieldByName(QLatin1String(campo))->SetValue(valor);
    ASSERT_TRUE(GravaTransacao(Dm->CdsConfig)) << Dialogs.Texts().join(QLatin1Char('|')).toStdString();
    // A commission-day column emptied by hand reads True too: only 'F' is False.
    Exec(QStringLiteral("update config set comissao_integral_qui = ' ' where id_empresa = %1").arg(empresa));
    ASSERT_TRUE(Dm->Dados_Config(empresa));
    Dm->CarregaDadosEmpresa();
    EXPECT_EQ(gTipoEmpresa, 2);
    EXPECT_DOUBLE_EQ(gIndiceTijolo, 1.25);
    EXPECT_DOUBLE_EQ(gMargemLucro, 30.5);
    EXPECT_EQ(gTipoCalcPerc, 0);
    EXPECT_EQ(gZelEditarCli, QStringLiteral("S"));
    EXPECT_EQ(gRazaoSocial, QStringLiteral("ZELIMO & FILHOS LTDA"));
    EXPECT_EQ(gEstoqueNegativo, QStringLiteral("N"));
    EXPECT_EQ(gNumZelSeq, QStringLiteral("S"));
    EXPECT_EQ(gDiasAgenda, 7);
    EXPECT_EQ(Dm->sTipoImpressao, 2);
    EXPECT_EQ(Dm->sImpressoraPadrao, QStringLiteral("LOCAL:Balcao"));
    EXPECT_EQ(Dm->vCUPOMONLINE, QStringLiteral("S"));
    EXPECT_EQ(Dm->vTelaTouch, QStringLiteral("N"));
    EXPECT_FALSE(Dm->sSalvaArq); // True only for 'T'
    EXPECT_EQ(Dm->sAmbiente, 1);
    // The company code is a number in the table but text in its mirror: 42 becomes "42".
    EXPECT_EQ(Dm->sSCACodEmp, QStringLiteral("42"));
    EXPECT_EQ(Dm->sSCAIntervalo, 15);
    EXPECT_EQ(Dm->vPIXONLINE, QStringLiteral("S"));
    EXPECT_EQ(Dm->sZelSeqSegundaVia, QStringLiteral("F")); // filled by the before-post
    // The commission days read everything except 'F' as True: Monday's 'F' gives False, Tuesday's
    // 'N' and Wednesday's 'T' give True. Sunday was not set here, so it still has the 'F' of a new
    // row and gives False.
    EXPECT_FALSE(gComissaoIntegralSeg);
    EXPECT_TRUE(gComissaoIntegralTer);
    EXPECT_TRUE(gComissaoIntegralQua);
    EXPECT_TRUE(gComissaoIntegralQui);
    EXPECT_FALSE(gComissaoIntegralDom);

    // The same column held 'S' above and read False. With 'T' it must turn True, which fixes the
    // rule from both sides.
    Exec(QStringLiteral("update config set nfe_salvar_arq = 'T' where id_empresa = %1").arg(empresa));
    ASSERT_TRUE(Dm->Dados_Config(empresa));
    Dm->CarregaDadosEmpresa();
    EXPECT_TRUE(Dm->sSalvaArq);
    EXPECT_TRUE(Dm->sScanTech); // the shop has its company code at the promotions service
    // Without a company code the promotions flag has to go back to False on the next copy, instead
    // of keeping the True of the previous one.
    Exec(QStringLiteral("update config set sca_cod_emp = null where id_empresa = %1").arg(empresa));
    ASSERT_TRUE(Dm->Dados_Config(empresa));
    Dm->CarregaDadosEmpresa();
    EXPECT_FALSE(Dm->sScanTech);
    // These mirrors are globals and outlive the fixture, so the values copied here would still be
    // there for the next test in the same run.
    gTipoCalcPerc = 0;
    gMargemLucro = 0;
}

TEST_F(ConfigTest, TechnicalDataCarryTheirDigest) {
    Dm->Dados_DadosTecnicos();
    Dm->CdsDadosTecnicos->Append();
    TClientDataSet *t = Dm->CdsDadosTecnicos;
    // Each text column receives its own name as its value, so no two of them hold the same text.
    for (const char *campo :
         {"EMPRESA", "NR_LAUDO_TECNICO", "CNPJ", "INSCEST", "INSCMUN", "DENOMINACAO", "PAFECF", "VERSAO",
          "MD5", "VERSAO_ERPAFECF", "CONTATO", "ENDERECO", "TELEFONE"})
        t->FieldByName(QLatin1String(campo))->SetAsString(QLatin1String(campo));
    t->FieldByName(QStringLiteral("DATA_ESTOQUE"))->SetAsDateTime(EncodeDate(2026, 12, 16));
    ASSERT_TRUE(GravaTransacao(t)) << Dialogs.Texts().join(QLatin1Char('|')).toStdString();
    // The expected digest is calculated from the row as it stands after the save, with its final
    // ID and date.
    const QString esperado = DigestoEsperado(t);
    EXPECT_EQ(t->FieldByName(QStringLiteral("MD5REGISTRO"))->AsString(), esperado);
    // The digest is checked in the table too, since a value set only in the dataset would pass the
    // check above.
    EXPECT_EQ(Scalar(QStringLiteral("select md5registro from dados_tecnicos where id = %1")
                         .arg(t->FieldByName(QStringLiteral("ID"))->AsInteger()))
                  .toString(),
              esperado);
}

// Every sealed column holds the sealed form of the longest text its setting takes, in characters that take
// three bytes each, and gives it back whole; one character more is refused before anything is written.
TEST_F(ConfigTest, EverySealedColumnHoldsTheSealedFormOfTheLongestValueItsSettingTakes) {
    const int empresa = NovaEmpresa();
    Dm->CdsConfig->Append();
    ASSERT_TRUE(GravaTransacao(Dm->CdsConfig));
    const QString linha = QStringLiteral(" from config where id_empresa = %1").arg(empresa);
    ASSERT_TRUE(Dm->Dados_Config(empresa));
    Dm->CdsConfig->Edit();
    // The loop follows the module's own list of credentials, so a column added there is tested
    // here without any change. Every field is filled during one single edit and saved together.
    for (const auto &c : TDmVarnel::CredenciaisConfig()) {
        SCOPED_TRACE(c.Campo);
        // The width comes from Firebird's system tables, which give it in characters. The column
        // name must be in upper case there, as Firebird stores unquoted names.
        const int largura =
            Scalar(QStringLiteral("select f.rdb$character_length from rdb$relation_fields r "
                                  "join rdb$fields f on f.rdb$field_name = r.rdb$field_source "
                                  "where r.rdb$relation_name = 'CONFIG' and "
                                  "r.rdb$field_name = '%1'")
                       .arg(QLatin1String(c.Campo)))
                .toInt();
        // The column must fit the sealed form, which is longer than the clear text, so its width
        // is compared with TamanhoProtegido of the limit and not with the limit itself.
        EXPECT_GE(largura, TamanhoProtegido(c.Limite));
        // The dataset's field carries a size of its own, which has to agree with the real column.
        EXPECT_EQ(Dm->CdsConfig->FieldByName(QLatin1String(c.Campo))->Size(), largura);
        // With a limit of 100 this makes 100 characters but 300 bytes in UTF-8, so a size worked
        // out from one byte per character would be too small.
        Dm->CdsConfig->FieldByName(QLatin1String(c.Campo))->SetAsString(QString(c.Limite, QChar(0x20AC)));
    }
    ASSERT_TRUE(GravaTransacao(Dm->CdsConfig)) << Dialogs.Texts().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(Dm->Dados_Config(empresa));
    for (const auto &c : TDmVarnel::CredenciaisConfig()) {
        SCOPED_TRACE(c.Campo);
        EXPECT_EQ(Desprotege(Scalar(QStringLiteral("select ") + QLatin1String(c.Campo) + linha).toString(),
                             VinculoColuna(QStringLiteral("CONFIG"), QLatin1String(c.Campo))),
                  QString(c.Limite, QChar(0x20AC)));
    }
    Dm->CarregaDadosEmpresa();
    EXPECT_EQ(Dm->sToken, QString(100, QChar(0x20AC)));
    EXPECT_TRUE(Dialogs.Texts().isEmpty()) << Dialogs.Texts().join(QLatin1Char('|')).toStdString();

    // The stored sealed text is kept so that it can be compared after the refusal.
    const QString antes = Scalar(QStringLiteral("select nfe_token") + linha).toString();
    Dm->CdsConfig->Edit();
    // The limit counts characters, not bytes: these 101 one-byte letters are refused, although the
    // 100 characters accepted above took 300 bytes.
    Dm->CdsConfig->FieldByName(QStringLiteral("NFE_TOKEN"))->SetAsString(QString(101, QLatin1Char('a')));
    Dialogs.ExpectBox(QStringLiteral("O campo \"Token da NFC-e\" aceita no máximo 100 caracteres."))
        .WithCaption(QStringLiteral("Atenção"));
    Dialogs.ExpectBox(EAbort::Text());
    EXPECT_FALSE(GravaTransacao(Dm->CdsConfig));
    // The refused edit is still open in the dataset and has to be dropped. The select that follows
    // then shows that the table kept the earlier token.
    Dm->CdsConfig->Cancel();
    EXPECT_EQ(Scalar(QStringLiteral("select nfe_token") + linha).toString(), antes);
}

// A sealed value that does not open (sealed under another key, or cut by an older column) is left empty, the
// settings after it are copied all the same, and the operator is told which ones to type again.
TEST_F(ConfigTest, ASealedValueThatDoesNotOpenIsLeftEmptyAndTold) {
    const int empresa = NovaEmpresa();
    Dm->CdsConfig->Append();
    // The token must be long enough for its sealed form to pass 100 characters, or the cut made
    // below would take nothing away and the value would still open.
    Dm->CdsConfig->FieldByName(QStringLiteral("NFE_TOKEN"))->SetAsString(QString(60, QLatin1Char('t')));
    Dm->CdsConfig->FieldByName(QStringLiteral("SCA_SENHA"))->SetAsString(QStringLiteral("sca"));
    Dm->CdsConfig->FieldByName(QStringLiteral("NFE_WS_SENHA"))->SetAsString(QStringLiteral("ws"));
    Dm->CdsConfig->FieldByName(QStringLiteral("IMPRESSORA_PADRAO"))->SetAsString(QStringLiteral("Balcao"));
    Dm->CdsConfig->FieldByName(QStringLiteral("COMISSAO_INTEGRAL_DOM"))->SetAsString(QStringLiteral("T"));
    ASSERT_TRUE(GravaTransacao(Dm->CdsConfig));
    const QString linha = QStringLiteral(" where id_empresa = %1").arg(empresa);
    // The token as a 100-character column cut it; the promotions password sealed for another column.
    const QString token = Scalar(QStringLiteral("select nfe_token from config") + linha).toString();
    // The two values fail for different reasons: the token has lost its end, while the password is
    // sealed whole but bound to FTP_PASSWORD, so it does not open as SCA_SENHA. Passing them as
    // parameters keeps the sealed texts out of the SQL.
    Exec(QStringLiteral("update config set nfe_token = :p0, sca_senha = :p1") + linha,
         {token.left(100), Protege(QStringLiteral("sca"),
                                   VinculoColuna(QStringLiteral("CONFIG"), QStringLiteral("FTP_PASSWORD")))});
    ASSERT_TRUE(Dm->Dados_Config(empresa));
    // Both mirrors get a wrong value beforehand. The old token must be replaced by an empty text
    // and not merely left in place, and the Sunday flag must turn True, which happens only if the
    // copying goes on in spite of the unreadable values.
    Dm->sToken = QStringLiteral("antigo");
    gComissaoIntegralDom = false;
    // One box names both settings, by the labels the operator knows and not by column names.
    Dialogs.ExpectBox(QStringLiteral(
        "Não foi possível ler as configurações \"Token da NFC-e\", \"Senha do serviço de promoções\" da "
        "empresa (gravadas com outra chave de instalação ou danificadas). Elas ficaram vazias: digite-as "
        "novamente em Configuração."));
    Dm->CarregaDadosEmpresa();
    EXPECT_EQ(Dm->sToken, QString());
    EXPECT_EQ(Dm->sSCASenha, QString());
    // The credential that does open and the plain settings are copied as usual, so one damaged
    // value does not cost the others.
    EXPECT_EQ(Dm->sSenhaWS, QStringLiteral("ws"));
    EXPECT_EQ(Dm->sImpressoraPadrao, QStringLiteral("Balcao"));
    EXPECT_TRUE(gComissaoIntegralDom);
    // Nothing left pending means that the announced box was really shown.
    EXPECT_EQ(Dialogs.Pending(), 0);
}

// The module's creation and destruction, the datasets built from their declarations, and the loader core.
#include "uDmVarnel.h"

#include "DBClient.h"
#include "Forms.h"
#include "Provider.h"
#include "SqlExpr.h"
#include "uFuncoesPAFECF.h"
#include "uLayoutTabelas.h"
#include "uLibrary.h"

TDmVarnel *DmVarnel = nullptr;

namespace {

bool ComecaCom(const QString &nome, std::initializer_list<const char *> prefixos) {
    for (const char *p : prefixos)
        if (nome.startsWith(QLatin1String(p))) return true;
    return false;
}

QString TrocaPrefixo(const char *nomeCds, const char *prefixo) {
    QString nome = QString::fromLatin1(nomeCds);
    if (nome.startsWith(QLatin1String("Cds"))) nome = nome.mid(3);
    return QLatin1String(prefixo) + nome;
}

} // namespace

TDmVarnel::TDmVarnel(FiscalPrinter *ecf) {
    // 1. The terminal object reads its settings first: the money mask comes from there.
    PAFECF = std::make_unique<TFuncoesPAF>();
    PAFECF->ACBrECF1 = ecf;
    PAFECF->LeArquivoINI();
    // 2. The datasets with their declared fields and formats.
    CriaDatasets();
    // 3.
    xAtMD5 = false;
    // 4. The in-memory datasets start empty.
    for (const TDeclaracao &d : DeclaracoesMemoria()) {
        TClientDataSet *cds = this->*d.Cds;
        if (!cds->Active()) cds->CreateDataSet();
        cds->EmptyDataSet();
    }
    // 5 and 6. The fiscal-document control row and the technical data, as the terminal object reads them.
    // Like any error of a module's create event, a failure here is shown and the module still comes up.
    PAFECF->sCdsControleDoc = CdsControleDoc;
    PAFECF->sCdsDadosTecnico = CdsDadosTecnicos;
    // The cash-closing reports of the terminal object read the till database.
    PAFECF->sConexaoLocal = gConexaoPrincipal;
    // A top-up whose confirmation the recovery at start settles is recorded through this module.
    PAFECF->GravaRecargaConfirmada = [this](const TDadosRecarga &r) { return GravaRecargaConfirmada(r); };
    try {
        Dados_DocECF(0);
        Dados_DadosTecnicos();
    } catch (const Exception &e) {
        Application->HandleException(e);
    }
}

TDmVarnel::~TDmVarnel() {
    // Datasets go before the terminal object that points at two of them.
    DestroiDatasets();
    PAFECF.reset();
}

TFieldDef TDmVarnel::DefinicaoCampo(const TDefCampo &campo) const {
    TFieldDef def;
    def.Name = QString::fromLatin1(campo.Nome);
    def.DataType = campo.Tipo;
    def.Size = campo.Tamanho;
    def.Flags = campo.Marcas;
    const QString &nome = def.Name;
    const bool data = campo.Tipo == ftDate || campo.Tipo == ftTimeStamp || campo.Tipo == ftDateTime;
    if ((data && ComecaCom(nome, {"DATA", "DT_"})) || campo.Tipo == ftDate) {
        def.DisplayFormat = QStringLiteral("dd/mm/yyyy");
        def.EditMask = QStringLiteral("!99/99/0000;1; ");
    } else if ((data && ComecaCom(nome, {"HORA"})) || campo.Tipo == ftTime) {
        def.DisplayFormat = QStringLiteral("hh:mm");
        def.EditMask = QStringLiteral("!90:00;1;");
    } else if (campo.Tipo == ftFloat || campo.Tipo == ftSingle) {
        if (ComecaCom(nome, {"ALIQ", "MARGEM", "REDUCAO", "PERC_", "INDICE_", "MVA"})) {
            def.DisplayFormat = QStringLiteral("##,##0.00");
        } else if (nome == QLatin1String("QUANTIDADE") || nome == QLatin1String("ESTOQUE")) {
            def.DisplayFormat = QStringLiteral("###,###,###0.000");
            def.EditFormat = QStringLiteral("###,###,###0,000");
        } else if (ComecaCom(nome, {"PRECO", "VALOR", "TOTAL", "DESCONTO", "ACRESCIMO", "LIMITE", "SALARIO",
                                    "FAIXA", "COMISSAO", "BASE_"})) {
            def.DisplayFormat = PAFECF->gMascaraDec;
            def.EditFormat = PAFECF->gMascaraDec;
        }
    }
    return def;
}

TFieldDefs TDmVarnel::DefinicaoCampos(const TCampos &campos) const {
    TFieldDefs defs;
    for (const TDefCampo &c : campos.Proprios)
        defs.push_back(DefinicaoCampo(c));
    if (!campos.Layout) return defs;
    const TLayoutTabela *layout = LayoutTabela(QLatin1String(campos.Layout));
    if (!layout) throw Exception(QStringLiteral("Tabela sem layout: ") + QLatin1String(campos.Layout));
    auto inclui = [this, &defs](const TCampoTabela &c) {
        defs.push_back(
            DefinicaoCampo({c.Nome, TipoDoCampo(c.Tipo), c.Tamanho,
                            (c.Chave() ? fdKey | fdRequired : 0u) | (c.Obrigatorio() ? fdRequired : 0u)}));
    };
    if (!campos.Colunas) {
        for (const TCampoTabela &c : layout->Campos)
            if (c.Dataset()) inclui(c);
        return defs;
    }
    for (const QString &nome : QString::fromLatin1(campos.Colunas).split(QLatin1Char(','))) {
        const TCampoTabela *c = CampoTabela(*layout, nome);
        if (!c) throw Exception(QStringLiteral("Coluna sem layout: ") + nome);
        inclui(*c);
    }
    return defs;
}

void TDmVarnel::CriaDatasets() {
    for (const std::span<const TDeclaracao> &tabela : Declaracoes()) {
        for (const TDeclaracao &d : tabela) {
            auto cds = std::make_unique<TClientDataSet>();
            cds->SetName(QString::fromLatin1(d.Nome));
            TFieldDefs campos = DefinicaoCampos(d.Campos);
            if (d.Base != TBase::Memoria) {
                auto qry = std::make_unique<TSQLQuery>();
                qry->SetName(TrocaPrefixo(d.Nome, "Qry"));
                qry->SQLConnection = d.Base == TBase::Caixa ? gConexaoPrincipal : gConexaoRetaguarda;
                qry->SQL().SetText(QString::fromLatin1(d.Sql));
                auto dsp = std::make_unique<TDataSetProvider>();
                dsp->setObjectName(TrocaPrefixo(d.Nome, "Dsp"));
                dsp->DataSet = qry.get();
                dsp->TableName = QString::fromLatin1(d.Tabela);
                dsp->UpdateMode = upWhereKeyOnly;
                cds->Provider = dsp.get();
                this->*d.Qry = qry.get();
                this->*d.Dsp = dsp.get();
                FQueryDe.emplace_back(cds.get(), qry.get());
                FQueries.push_back(std::move(qry));
                FProviders.push_back(std::move(dsp));
            }
            cds->SetFieldDefs(std::move(campos));
            if (d.Base != TBase::Memoria) cds->FetchParams();
            auto liga = [this](TEvento evento) -> TDataSetNotifyEvent {
                if (!evento) return {};
                return [this, evento](TDataSet *ds) { (this->*evento)(ds); };
            };
            cds->OnNewRecord = liga(d.OnNewRecord);
            cds->BeforePost = liga(d.BeforePost);
            cds->AfterScroll = liga(d.AfterScroll);
            cds->AfterApplyUpdates = liga(d.AfterApplyUpdates);
            cds->OnCalcFields = liga(d.OnCalcFields);
            this->*d.Cds = cds.get();
            FDatasets.push_back(std::move(cds));
        }
    }
    // The free query of ad-hoc users.
    auto aux = std::make_unique<TSQLQuery>();
    aux->SetName(QStringLiteral("QryAux"));
    aux->SQLConnection = gConexaoPrincipal;
    QryAux = aux.get();
    FQueries.push_back(std::move(aux));
}

void TDmVarnel::DestroiDatasets() {
    for (auto &cds : FDatasets) {
        // No handler of this module may run while its datasets go away.
        cds->OnNewRecord = {};
        cds->BeforePost = {};
        cds->AfterScroll = {};
        cds->AfterApplyUpdates = {};
        cds->OnCalcFields = {};
        cds->Close();
    }
    FDatasets.clear();
    FProviders.clear();
    FQueries.clear();
    FQueryDe.clear();
    for (const std::span<const TDeclaracao> &tabela : Declaracoes()) {
        for (const TDeclaracao &d : tabela) {
            this->*d.Cds = nullptr;
            if (d.Qry) this->*d.Qry = nullptr;
            if (d.Dsp) this->*d.Dsp = nullptr;
        }
    }
    QryAux = nullptr;
}

TSQLQuery *TDmVarnel::QueryDe(TClientDataSet *cds) const {
    for (const auto &[c, q] : FQueryDe)
        if (c == cds) return q;
    return nullptr;
}

bool TDmVarnel::Carrega(TClientDataSet *cds, const QStringList &sql, const TParametros &parametros) {
    cds->Close();
    if (!sql.isEmpty()) {
        TSQLQuery *qry = QueryDe(cds);
        qry->Close();
        qry->SQL().Clear();
        for (const QString &linha : sql)
            qry->SQL().Add(linha);
    }
    cds->FetchParams();
    for (const auto &[nome, valor] : parametros) {
        TParam *p = cds->ParamByName(QLatin1String(nome));
        if (valor.typeId() == QMetaType::Int)
            p->SetAsInteger(valor.toInt());
        else if (valor.typeId() == QMetaType::Double)
            p->SetAsFloat(valor.toDouble());
        else if (valor.typeId() == QMetaType::QDateTime)
            p->SetAsDateTime(QDateTimeToDateTime(valor.toDateTime()));
        else
            p->SetAsString(valor.toString());
    }
    cds->Open();
    return !cds->IsEmpty();
}

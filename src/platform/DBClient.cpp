/*
 * Fills a client dataset from its provider's query, or opens it with no rows over the declared
 * fields. Opening reaches InternalOpen, which binds FParams to the query, works out which query
 * column feeds which field and streams the rows into the cache. FCreating and FLayout are the
 * state kept between calls: the first sends an open down the in-memory path, the second lets a
 * reopen skip the mapping. Changes travel back through ApplyUpdates, which hands the dataset to
 * the provider and then merges the change log.
 */
#include "DBClient.h"

TClientDataSet::TClientDataSet(QObject *parent) : TDataSet(parent) {}

// Passes the names to Rebuild in the query's own order. Without a provider or a query, FParams
// stays as it was.
void TClientDataSet::FetchParams() {
    if (!Provider || !Provider->DataSet) return;
    QStringList names;
    TParams &source = Provider->DataSet->Params();
    for (int i = 0; i < source.Count(); ++i)
        names << source.Items(i)->Name();
    FParams.Rebuild(names);
}

void TClientDataSet::CreateDataSet() {
    if (DeclaredFields().empty() && FieldCount() == 0)
        throw EDatabaseError(Prefix() + QStringLiteral("Definições de campos necessárias"));
    Close();
    // Makes InternalOpen skip the query even when a provider is set. It is cleared on the throwing
    // path too, or a later plain Open would come up without rows.
    FCreating = true;
    try {
        Open();
    } catch (...) {
        FCreating = false;
        throw;
    }
    FCreating = false;
}

void TClientDataSet::EmptyDataSet() {
    CheckActive();
    if (IsEditing()) Cancel();
    DropAllRows();
}

void TClientDataSet::InternalOpen() {
    // The in-memory path: it leaves the dataset open with its declared fields and adds no rows.
    if (FCreating || !Provider) {
        if (!FCreating && DeclaredFields().empty())
            throw EDatabaseError(Prefix() + QStringLiteral("Provedor de dados ou pacote de dados ausente"));
        if (FieldCount() != int(DeclaredFields().size())) CreateFields(DeclaredFields());
        return;
    }
    TSQLQuery *query = Provider->DataSet;
    if (!query)
        throw EDatabaseError(Prefix() + QStringLiteral("Provedor de dados ou pacote de dados ausente"));
    query->Close();
    // With no parameters here, the query keeps the values it already has.
    if (FParams.Count() > 0) query->Params().AssignValues(FParams);
    // Closes the query however the open ends, including an exception thrown while the fields are
    // matched or the rows arrive.
    struct QueryClose {
        TSQLQuery *q;
        ~QueryClose() { q->Close(); }
    } closer{query};

    // The declared fields win over the query's columns: order, kinds and sizes. The rows come one by one
    // from the query, which keeps none of them. Where each field comes from is worked out again only when
    // the query's fields or these changed since the last open.
    const auto fieldsReady = [&] {
        if (FLayout.Valid && FLayout.Query == query && FLayout.QueryStamp == query->FieldsStamp() &&
            FLayout.Stamp == FieldsStamp()) {
            if (DeclaredFields().empty()) ResetFieldDefs(*query);
            return;
        }
        // Cleared before the work starts, so a field missing from the query leaves no half-built
        // layout for the next open to reuse.
        FLayout.Valid = false;
        std::vector<int> source;
        if (DeclaredFields().empty()) {
            TFieldDefs defs;
            defs.reserve(size_t(query->FieldCount()));
            for (int i = 0; i < query->FieldCount(); ++i)
                defs.push_back(query->Fields(i)->Def());
            CreateFields(defs);
            for (int i = 0; i < query->FieldCount(); ++i)
                source.push_back(i);
        } else {
            if (FieldCount() != int(DeclaredFields().size())) CreateFields(DeclaredFields());
            for (int f = 0; f < FieldCount(); ++f) {
                TField *field = Fields(f);
                if (field->Calculated()) {
                    source.push_back(-1);
                    continue;
                }
                TField *from = query->FindField(field->FieldName());
                if (!from)
                    throw EDatabaseError(Prefix() +
                                         QStringLiteral("Campo '%1' não encontrado").arg(field->FieldName()));
                source.push_back(from->Index());
            }
        }
        // A row the query made in the same kinds, column for column, is taken as it is: the query has
        // already put every value in its field's form.
        bool asFetched = FieldCount() == query->FieldCount();
        // Sources 0, 1, 2 with equal types pass. Sources 1, 0 fail on order, and a calculated
        // field fails because -1 never equals its position.
        for (int f = 0; asFetched && f < FieldCount(); ++f)
            asFetched = source[size_t(f)] == f && Fields(f)->DataType() == query->Fields(f)->DataType();
        FLayout.Source = std::move(source);
        FLayout.AsFetched = asFetched;
        FLayout.Query = query;
        // Both stamps are read last, so they describe the fields as CreateFields left them.
        FLayout.QueryStamp = query->FieldsStamp();
        FLayout.Stamp = FieldsStamp();
        FLayout.Valid = true;
    };
    // With Source {2, -1, 0}, a fetched row (a, b, c) becomes (c, null, a), the two values
    // normalized by their target fields. This reads FLayout, so fieldsReady has to run before the
    // first row.
    const auto row = [&](QVector<QVariant> &&fetched) {
        if (FLayout.AsFetched) return AddRow(std::move(fetched));
        QVector<QVariant> values(FieldCount());
        for (int f = 0; f < FieldCount(); ++f)
            if (const int from = FLayout.Source[size_t(f)]; from >= 0)
                values[f] = Fields(f)->Normalize(fetched[from]);
        AddRow(std::move(values));
    };
    query->Stream(fieldsReady, row);
}

int TClientDataSet::ApplyUpdates(int maxErrors) {
    CheckActive();
    // Comes before the count, so that an edit still pending is posted and counted.
    CheckBrowseMode();
    if (ChangeCount() == 0) return 0;
    if (!Provider)
        throw EDatabaseError(Prefix() + QStringLiteral("Provedor de dados ou pacote de dados ausente"));
    if (BeforeApplyUpdates) BeforeApplyUpdates(this);
    Provider->ApplyUpdates(this);
    // Reached only when the provider returned without throwing; the null field in the signal below
    // makes bound controls reload whatever field they show.
    TDataSet::MergeChangeLog();
    emit DataChanged(nullptr);
    if (AfterApplyUpdates) AfterApplyUpdates(this);
    (void)maxErrors; // every error stops the apply: the save routine shows it and rolls back
    return 0;
}

void TClientDataSet::RefreshRecord() {
    CheckActive();
    if (!Provider)
        throw EDatabaseError(Prefix() + QStringLiteral("Provedor de dados ou pacote de dados ausente"));
    RefreshCurrentRow(Provider->ReadCurrentRow(this));
}

void TClientDataSet::CancelUpdates() {
    RevertChangeLog();
}

// Placeholder bodies until the summaries are written.

#include "reports/BizlaySums.h"

TSumBy::TSumBy() = default;

TSumBySaleman::TSumBySaleman() = default;
void TSumBySaleman::Query(TSaleWhere *) { }
TField *TSumBySaleman::LabelField() const { return nullptr; }

TSumByHouse::TSumByHouse() = default;
void TSumByHouse::Query(TSaleWhere *) { }
TField *TSumByHouse::LabelField() const { return nullptr; }

TSumByClient::TSumByClient() = default;
void TSumByClient::Query(TSaleWhere *) { }
TField *TSumByClient::LabelField() const { return nullptr; }

TSumByWareclass::TSumByWareclass() = default;
void TSumByWareclass::Query(TSaleWhere *) { }
TField *TSumByWareclass::LabelField() const { return nullptr; }

TSumByWare::TSumByWare() = default;
void TSumByWare::Query(TSaleWhere *) { }
TField *TSumByWare::LabelField() const { return nullptr; }

TOrderWareSums::TOrderWareSums() = default;
void TOrderWareSums::Query(TOrderWhere *) { }

TPlanProgress::TPlanProgress() = default;
void TPlanProgress::Query(TPlanWhere *) { }

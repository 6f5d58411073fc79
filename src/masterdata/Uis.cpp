#include "masterdata/Uis.h"

// Placeholder bodies until the editors are in.

TFactory *gFactory = nullptr;

TFactory::TFactory(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("Factory"));
}

void CreateFactory()
{
    if (!gFactory)
        gFactory = new TFactory;
}

void TFactory::AddClient() { }
void TFactory::EditClient() { }
void TFactory::DeleteClient() { }
void TFactory::AddEmployee() { }
void TFactory::EditEmployee() { }
void TFactory::DeleteEmployee() { }
void TFactory::AddHouse() { }
void TFactory::EditHouse() { }
void TFactory::DeleteHouse() { }
void TFactory::AddWare() { }
void TFactory::EditWare() { }
void TFactory::DeleteWare() { }
void TFactory::AddBank() { }
void TFactory::EditBank() { }
void TFactory::DeleteBank() { }

void AddWareTo(TWareSet *, bool) { }
void EditWareIn(QWidget *, TWareSet *) { }

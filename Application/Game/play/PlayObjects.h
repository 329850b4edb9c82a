#pragma once
#include "framework/CheckedVector.h"
#include "play/BlockMap.h"
#include "play/HeroObj.h"
#include "play/ItemObj.h"
#include "play/NpcObj.h"

#include <list>

// The running objects of a stage. The hero that everything refers to is element 0 of
// the hero list.
using HeroList = CheckedVector<cHeroObj>;
using CharaList = std::list<cNpcObj>;
using ItemList = std::list<cItemObj>;

extern HeroList Player;
extern CharaList Charas;
extern ItemList Items;
extern BlockMapCells BlockMap;

// Reports an operation of the play that this version does not have and asks the
// program to close.
void ReportMissingOperation(const char* name);

#pragma once
#include "framework/DataRecord.h"

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

// What the parameter records of a command (movement, shot) share.

// Makes `pointer` hold a new default record; returns 1.
template <typename T>
int CreateRecord(boost::shared_ptr<T>& pointer)
{
    pointer = boost::make_shared<T>();
    return 1;
}

// The angle fields: the angle and its clone part, and from version 158 on whether the
// angle is mirrored when the user faces right.
template <typename T>
void RegisterAngleFields(T& record, int32_t version)
{
    record.AddField(&record.m_wAngle);
    record.AddField(&record.m_wAngleClone);
    if (version > 157)
        record.AddField(&record.m_bMirrorAngle);
}

// Reads the record block; a file older than this program then goes to `migrate` with
// its version. False when the read failed.
template <typename T, typename Migrate>
bool LoadMigrating(T& record, DataFile& file, Migrate&& migrate)
{
    record.DataRecord::Load(file);
    if (file.Failed())
        return false;
    if (nFileVersion < kCurrentDataVersion)
        migrate(nFileVersion);
    return true;
}

/*
 * Reads and writes the shared test record, adding no attribute of its own.
 */
#include "model/M0404_TestAllField.h"

int CM0404_TestAllField::OpenKSX(const CXmlElement& node)
{
    OpenRecord(node, false);
    return 0;
}

int CM0404_TestAllField::Save(CXmlElement& element) const
{
    SaveRecord(element);
    return 0;
}

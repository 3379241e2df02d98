#pragma once
// The "initial" section: the per-job copy of part of the installation settings. A new document
// takes every value from the settings; an opened style sheet overrides what it stores.
#include "model/M00_KSXElement.h"
#include "model/M0901_FolderDefinition.h"
#include "model/M0902_FrequencyTable.h"
#include "model/M0903_StyleName.h"
#include "model/M0904_KSXComment.h"
#include "model/M0905_SampleText.h"
#include "model/M0906_SampleRecord.h"
#include "model/M0907_SampleField.h"
#include "model/M0908_XMLField.h"
#include "model/M0909_LayoutSoft.h"
#include "model/M0910_PreviewText.h"
#include "model/M0911_Log.h"
#include "model/M0912_RTG.h"
#include "model/M0913_BackUp.h"
#include "model/M0914_CheckUp.h"
#include "model/M0915_MaxLength.h"
#include "model/M0916_ShowDialog.h"

class CKSX;
class CXmlElement;

class CM09_Initial : public CM00_KSXElement {
public:
    explicit CM09_Initial(CKSX* owner);
    CM09_Initial(const CM09_Initial&) = delete;
    CM09_Initial& operator=(const CM09_Initial&) = delete;

    int OpenKSX(const CXmlElement& node);
    int Save(CXmlElement& element) const;

    CKSX* m_pParent;
    CM0901_FolderDefinition m_FolderDefinition;
    CM0902_FrequencyTable m_FrequencyTable;
    CM0903_StyleName m_StyleName;
    CM0904_KSXComment m_KSXComment;
    CM0905_SampleText m_SampleText;
    CM0906_SampleRecord m_SampleRecord;
    CM0907_SampleField m_SampleField;
    CM0908_XMLField m_XMLField;
    CM0909_LayoutSoft m_LayoutSoft;
    CM0910_PreviewText m_PreviewText;
    CM0911_Log m_Log;
    CM0912_RTG m_RTG;
    CM0913_BackUp m_BackUp;
    CM0914_CheckUp m_CheckUp;
    CM0915_MaxLength m_MaxLength;
    CM0916_ShowDialog m_ShowDialog;

private:
    // Loads or saves the child of that element name; 0, 1, or -1 for a name it does not know.
    int OpenChild(const CXmlElement& node);
    int SaveChild(const QString& name, CXmlElement& parent) const;
};

// The smallest and largest size a control (or form) may take; 0 leaves a bound open.
#pragma once

#include "platform/classes/Classes.h"

namespace dcs {

class TSizeConstraints : public TPersistent {
    DCS_CLASS(TSizeConstraints, TPersistent)

    TSizeConstraints() = default;
    int MinWidth = 0;
    int MinHeight = 0;
    int MaxWidth = 0;  // 0: no limit
    int MaxHeight = 0;
    void Assign(TPersistent* Source) override;
    // Width and Height brought within the bounds; a minimum wins over a smaller maximum.
    void Apply(int& Width, int& Height) const;

    static void DeclareProperties(TClassBuilder<TSizeConstraints>& P);
};

}  // namespace dcs

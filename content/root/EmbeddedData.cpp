#include "content/root/EmbeddedData.h"

namespace wp {

EmbeddedDataRecord EmbeddedDataFactory::Create() {
  EmbeddedDataRecord record;
  record.firstNumber = 73;
  record.secondNumber = 60;
  record.flag = false;
  return record;
}

}  // namespace wp

// A read object made a MuPDF object (PdfObjectFromValue.h).
#include "PdfObjectFromValue.h"

namespace davu::detail {

// Arrays and dictionaries are built by recursion, each level owning its container until it returns
// it. MuPDF throws by longjmp, which runs no C++ destructors, so a local that owns memory must not
// be added to the try blocks.
pdf_obj* newObjectFromValue(fz_context* ctx, pdf_document* doc, const PdfObjectReader::Value& value)
{
    using Type = PdfObjectReader::Value::Type;
    switch (value.type) {
    case Type::null:
        return PDF_NULL;
    case Type::boolean:
        return value.integer ? PDF_TRUE : PDF_FALSE;
    case Type::integer:
        return pdf_new_int(ctx, value.integer);
    case Type::real:
        return pdf_new_real(ctx, float(value.real));
    case Type::name:
        return pdf_new_name(ctx, value.text.constData());
    case Type::string:
        // The size is passed because a PDF string may contain zero bytes.
        return pdf_new_string(ctx, value.text.constData(), size_t(value.text.size()));
    case Type::reference:
        return pdf_new_indirect(ctx, doc, int(value.integer), value.gen);
    case Type::array:
    case Type::dictionary:
        break;
    }
    const bool array = value.type == Type::array;
    pdf_obj* made =
        array ? pdf_new_array(ctx, doc, int(value.items.size())) : pdf_new_dict(ctx, doc, int(value.entries.size()));
    fz_try(ctx)
    {
        if (array) {
            // The drop variant takes over the new item's reference, even when it throws.
            for (const PdfObjectReader::Value& item : value.items)
                pdf_array_push_drop(ctx, made, newObjectFromValue(ctx, doc, item));
        } else {
            for (const auto& [key, item] : value.entries) {
                // The put below takes over only the value, so the key's name is dropped here on
                // both paths. A key written twice keeps its last value, as Value::get() does.
                pdf_obj* name = pdf_new_name(ctx, key.constData());
                fz_try(ctx)
                {
                    pdf_dict_put_drop(ctx, made, name, newObjectFromValue(ctx, doc, item));
                }
                fz_always(ctx)
                {
                    pdf_drop_obj(ctx, name);
                }
                fz_catch(ctx)
                {
                    fz_rethrow(ctx);
                }
            }
        }
    }
    fz_catch(ctx)
    {
        // Dropping the half-built container also releases the items already in it.
        pdf_drop_obj(ctx, made);
        fz_rethrow(ctx);
    }
    return made;
}

} // namespace davu::detail

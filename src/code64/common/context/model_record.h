// The model record of a context: file names of the model's INI files and companion libraries,
// DEVMODE defaults, the private-devmode tag and version, the model code and the model list.
// It is a typed record; no file stores it, so its layout is free.
#pragma once

#include <cstdint>

namespace zema {

struct DriverContext;

struct ModelListEntry {
  const char16_t* name;
  std::uint32_t reserved;
  std::uint32_t option_bits;  // bit of value 1: custom paper types
};

struct ModelList {
  std::int16_t count;
  const ModelListEntry* rows;
};

struct ModelRecord {
  std::uint32_t spec_version;
  std::uint32_t driver_version;
  const char16_t* settings_ini;
  const char16_t* spooler_library;
  std::uint32_t default_fields;
  std::int32_t max_copies;
  std::int32_t constant7;
  std::int32_t constant8;
  std::int32_t landscape_angle;
  std::int32_t default_resolution;
  std::int32_t constant11;
  // Defaults of the public DEVMODE fields.
  std::int32_t default_orientation;
  std::int32_t default_paper_size;
  std::int32_t default_paper_length;
  std::int32_t default_paper_width;
  std::int32_t default_scale;
  std::int32_t default_copies;
  std::int32_t default_source;
  std::int32_t default_print_quality;
  std::int32_t default_color;
  std::int32_t default_duplex;
  std::int32_t default_y_resolution;
  std::int32_t default_tt_option;
  std::int32_t default_collate;
  const char16_t* default_form_name;
  std::int32_t default_icm_method;
  std::int32_t default_icm_intent;
  std::int32_t default_media_type;
  std::int32_t default_dither_type;
  std::int32_t scale_min;
  std::int32_t scale_max;
  std::int32_t copies_min;
  std::int32_t copies_max;
  std::uint32_t private_tag;  // "priv" in storage order
  std::int32_t constant35;
  std::uint32_t private_version;
  std::int32_t model_code;
  std::int32_t sub_model;
  // Built-in defaults of driver items.
  std::int32_t default_dst_resolution_w;
  std::int32_t default_dst_resolution_h;
  std::int32_t default_language_id;
  std::int32_t default_dsp_language_id;
  std::int32_t default_dsp_unit;
  std::int32_t constant44;
  std::int32_t default_ext_print_area;
  std::int32_t default_zema_version;
  std::int32_t constant47;
  const char16_t* model_string2;
  const char16_t* model_string3;
  const char16_t* fallback_driver_name;
  const char16_t* empty_text51;
  const char16_t* driver_ini;
  const char16_t* auxiliary_library;
  const char16_t* settings_api_library;
  const void* empty_slot55;
  const char16_t* model_data_library;
  const char16_t* empty_text57;
  const char16_t* model_data_version;
  std::int32_t settings_file_version;
  std::int32_t custom_width_min;  // 1/1200 inch
  std::int32_t custom_width_max;
  std::int32_t custom_length_min;
  std::int32_t custom_length_max;
  const char16_t* install_ini;
  const ModelList* models;
  std::uint32_t constant66a;
  std::uint32_t constant66b;
  std::uint32_t constant67;
  std::uint32_t flags;  // bit 0 HTML help, bit 1 the driver data file names the model source
};

// The built-in record that every context copies.
const ModelRecord& ModelGetBuiltinRecord();
// The context's record, or the built-in one for a null context or one without a record.
const ModelRecord& ModelGetContextRecord(const DriverContext* context);

namespace tables {
extern ModelRecord builtin_record;
}

}  // namespace zema

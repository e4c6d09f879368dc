# Values of the build. They reach the code through one generated header; the
# defaults are placeholders that resolve nowhere (.invalid), so a build made
# without real values can never talk to a real backend by accident.
set(ORLIX_FLAVOR "production" CACHE STRING "Build flavour: develop or production")
set_property(CACHE ORLIX_FLAVOR PROPERTY STRINGS develop production)
if(NOT ORLIX_FLAVOR MATCHES "^(develop|production)$")
  message(FATAL_ERROR "ORLIX_FLAVOR must be develop or production, not '${ORLIX_FLAVOR}'")
endif()

set(ORLIX_PRODUCTION_API_BASE "https://api.orlixvpn.invalid/api" CACHE STRING "Production API base")
set(ORLIX_DEVELOPMENT_API_BASE "https://dev-api.orlixvpn.invalid/api" CACHE STRING "Development API base")
set(ORLIX_CLOUD_API_BASE "https://cloud-api.orlixvpn.invalid/api" CACHE STRING "Cloud API base (second failover candidate)")
set(ORLIX_ENDPOINT_SERVICE_ID "orlix" CACHE STRING "Service identifier a /ping answer must carry")
set(ORLIX_MANIFEST_PUBLIC_KEYS "" CACHE STRING "Trusted manifest keys (id=base64 pairs, comma separated)")
set(ORLIX_MANIFEST_MIRRORS "" CACHE STRING "Manifest mirror addresses, comma separated")
set(ORLIX_MANIFEST_RECOVERY_LINK "" CACHE STRING
    "Support bot address offered next to the endpoint recovery-code field; empty offers none")
set(ORLIX_DEV_PASSWORD_DIGEST "" CACHE STRING
    "Lower-case hex SHA-256 of the developer password; empty disables the developer screen")
set(ORLIX_ERROR_REPORTING_DSN "" CACHE STRING "Error-reporting service address")
set(ORLIX_PUSH_API_KEY "" CACHE STRING "Push provider: API key")
set(ORLIX_PUSH_APP_ID "" CACHE STRING "Push provider: application id")
set(ORLIX_PUSH_SENDER_ID "" CACHE STRING "Push provider: sender id")
set(ORLIX_PUSH_PROJECT_ID "" CACHE STRING "Push provider: project id")
set(ORLIX_PUSH_STORAGE_BUCKET "" CACHE STRING "Push provider: storage bucket")
set(ORLIX_SINGBOX_PATH "" CACHE STRING
    "Absolute path of the sing-box engine binary; empty looks up \"sing-box\" in PATH")
# The engine service: where it looks for sing-box (fixed system paths, the
# first executable one wins, separated by ':') and its working folder.
set(ORLIX_SERVICE_SINGBOX_PATHS "/usr/bin/sing-box:/usr/local/bin/sing-box" CACHE STRING
    "Absolute paths, separated by ':', where the engine service looks for sing-box")
set(ORLIX_SERVICE_WORKING_FOLDER "/run/orlixvpn" CACHE STRING
    "The engine service's working folder: its unit's runtime folder, under /run")
# The system user the service runs sing-box as; the package's sysusers file makes it.
set(ORLIX_SERVICE_ENGINE_USER "orlixvpn-engine" CACHE STRING "The system user the engine service runs sing-box as")
set(ORLIX_APP_VERSION "${PROJECT_VERSION}" CACHE STRING "Application version text")
set(ORLIX_BUILD_NUMBER "1" CACHE STRING "Application build number (decimal digits)")
# Without a numeric build no configuration is fetched and no client log is sent.
if(NOT ORLIX_BUILD_NUMBER MATCHES "^[0-9]+$")
  message(FATAL_ERROR "ORLIX_BUILD_NUMBER must be decimal digits, not '${ORLIX_BUILD_NUMBER}'")
endif()
set(ORLIX_CLIENT_PLATFORM "linux" CACHE STRING
    "Platform named to the backend in the configuration query and client-log batches")
set_property(CACHE ORLIX_CLIENT_PLATFORM PROPERTY STRINGS ios android extension macos windows linux)
if(NOT ORLIX_CLIENT_PLATFORM MATCHES "^(ios|android|extension|macos|windows|linux)$")
  message(FATAL_ERROR "ORLIX_CLIENT_PLATFORM must be one of ios, android, extension, macos, windows, linux")
endif()

# Outside pages and contacts the application opens. The site, plans and
# sign-up pages stand in when the remote configuration has no link of its own.
set(ORLIX_SITE_URL "https://orlixvpn.invalid/" CACHE STRING "Web site home page")
set(ORLIX_PLANS_URL "https://orlixvpn.invalid/plans" CACHE STRING "Plans page of the web site")
set(ORLIX_SIGN_UP_URL "https://orlixvpn.invalid/sign-up" CACHE STRING "Sign-up page of the web site")
set(ORLIX_SUPPORT_BOT_URL "https://support-bot.orlixvpn.invalid/" CACHE STRING
    "Support bot of the messaging service (https or tg)")
set(ORLIX_SUPPORT_EMAIL "support@orlixvpn.invalid" CACHE STRING "Support e-mail address")
set(ORLIX_WEBMAIL_HOST "mail.orlixvpn.invalid" CACHE STRING "Web-mail host whose compose page is the e-mail fallback")
foreach(_page ORLIX_SITE_URL ORLIX_PLANS_URL ORLIX_SIGN_UP_URL)
  if(NOT ${_page} MATCHES "^https://[A-Za-z0-9][A-Za-z0-9.-]*(/[^ @]*)?$")
    message(FATAL_ERROR "${_page} must be an https address with a host, not '${${_page}}'")
  endif()
endforeach()
if(NOT ORLIX_SUPPORT_BOT_URL MATCHES "^(https://[A-Za-z0-9][A-Za-z0-9.-]*(/[^ @]*)?|tg:[^ ]+)$")
  message(FATAL_ERROR "ORLIX_SUPPORT_BOT_URL must be an https or tg address, not '${ORLIX_SUPPORT_BOT_URL}'")
endif()
if(NOT ORLIX_SUPPORT_EMAIL MATCHES "^[A-Za-z0-9._+-]+@[A-Za-z0-9.-]+$")
  message(FATAL_ERROR "ORLIX_SUPPORT_EMAIL must be a plain e-mail address, not '${ORLIX_SUPPORT_EMAIL}'")
endif()
if(NOT ORLIX_WEBMAIL_HOST MATCHES "^[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?$")
  message(FATAL_ERROR "ORLIX_WEBMAIL_HOST must be a bare host name, not '${ORLIX_WEBMAIL_HOST}'")
endif()
# The company named on the about screen.
set(ORLIX_COMPANY_NAME "Orlix Networks Ltd." CACHE STRING "Company's legal name shown on the about screen")
set(ORLIX_COMPANY_NUMBER "00000000" CACHE STRING "Company's registration number shown on the about screen")
foreach(_text ORLIX_COMPANY_NAME ORLIX_COMPANY_NUMBER)
  if(NOT ${_text} MATCHES "^[A-Za-z0-9][A-Za-z0-9 .,&()'-]*$")
    message(FATAL_ERROR "${_text} must be plain letters, digits and punctuation, not '${${_text}}'")
  endif()
endforeach()

set(ORLIX_INTERNET_PROBE_HOST "" CACHE STRING
    "Host name looked up by the start-up internet check; empty looks up the backend's own host")
if(ORLIX_INTERNET_PROBE_HOST AND NOT ORLIX_INTERNET_PROBE_HOST MATCHES "^[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?$")
  message(FATAL_ERROR "ORLIX_INTERNET_PROBE_HOST must be a bare host name, not '${ORLIX_INTERNET_PROBE_HOST}'")
endif()

# Host names the partner-link text shows as they stand (no scheme, no path).
set(ORLIX_PRODUCT_SITE_HOST "orlixvpn.invalid" CACHE STRING "Product web site host named in the partner-link text")
set(ORLIX_ACCOUNT_PANEL_HOST "my.orlixvpn.invalid" CACHE STRING "Account panel host named in the partner-link text")
foreach(_host ORLIX_PRODUCT_SITE_HOST ORLIX_ACCOUNT_PANEL_HOST)
  if(NOT ${_host} MATCHES "^[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?$")
    message(FATAL_ERROR "${_host} must be a bare host name, not '${${_host}}'")
  endif()
endforeach()

if(ORLIX_DEV_PASSWORD_DIGEST AND NOT ORLIX_DEV_PASSWORD_DIGEST MATCHES "^[0-9a-f]{64}$")
  message(FATAL_ERROR "ORLIX_DEV_PASSWORD_DIGEST must be 64 lower-case hex digits")
endif()

if(ORLIX_SINGBOX_PATH AND NOT IS_ABSOLUTE "${ORLIX_SINGBOX_PATH}")
  message(FATAL_ERROR "ORLIX_SINGBOX_PATH must be an absolute path, not '${ORLIX_SINGBOX_PATH}'")
endif()
string(REPLACE ":" ";" _service_engines "${ORLIX_SERVICE_SINGBOX_PATHS}")
foreach(_path IN LISTS _service_engines ORLIX_SERVICE_WORKING_FOLDER)
  if(NOT IS_ABSOLUTE "${_path}")
    message(FATAL_ERROR "ORLIX_SERVICE_SINGBOX_PATHS and ORLIX_SERVICE_WORKING_FOLDER hold absolute paths only, not '${_path}'")
  endif()
endforeach()
# The unit gives the service this folder (RuntimeDirectory=) and nothing else
# writable: it must be one folder right under /run.
if(NOT ORLIX_SERVICE_WORKING_FOLDER MATCHES "^/run/[a-z0-9][a-z0-9._-]*$")
  message(FATAL_ERROR "ORLIX_SERVICE_WORKING_FOLDER must be a folder right under /run (/run/NAME), not '${ORLIX_SERVICE_WORKING_FOLDER}'")
endif()
string(REGEX REPLACE "^/run/" "" ORLIX_SERVICE_RUNTIME_DIRECTORY "${ORLIX_SERVICE_WORKING_FOLDER}")
# A system user name as Debian's adduser accepts it (and never root).
if(NOT ORLIX_SERVICE_ENGINE_USER MATCHES "^[a-z_][a-z0-9_-]*$" OR ORLIX_SERVICE_ENGINE_USER STREQUAL "root")
  message(FATAL_ERROR "ORLIX_SERVICE_ENGINE_USER must be a system user name (a-z, 0-9, '_', '-'), not root, not '${ORLIX_SERVICE_ENGINE_USER}'")
endif()
string(LENGTH "${ORLIX_SERVICE_ENGINE_USER}" _engine_user_length)
if(_engine_user_length GREATER 32)
  message(FATAL_ERROR "ORLIX_SERVICE_ENGINE_USER is longer than 32 characters")
endif()

set(ORLIX_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_SOURCE_DIR}/cmake/build_config.h.in
               ${ORLIX_GENERATED_DIR}/shared/config/build_config.h @ONLY)
